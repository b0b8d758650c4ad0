#!/bin/bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Renders lunar-calendar.svg into the PNG sizes the program and its installers
# use, and packs them into the Windows icon lunar-calendar.ico.
#
#   bash app/icons/render.sh
#
# Works from any current directory; writes next to this script. The outputs
# are kept in the source tree, so run this again after editing the SVG.
# Needs rsvg-convert (Debian package librsvg2-bin) and icotool (icoutils).
set -euo pipefail

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
svg="$here/lunar-calendar.svg"
ico="$here/lunar-calendar.ico"
sizes=(16 32 48 64 128 256)

need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "render.sh: $1 not found; install the Debian package $2 (apt-get install $2)" >&2
        exit 1
    fi
}
need rsvg-convert librsvg2-bin
need icotool icoutils
need od coreutils

[[ -f $svg ]] || { echo "render.sh: $svg is missing" >&2; exit 1; }

# Prints the PNG chunk types of a file, one a line, using only od.
png_chunks() {
    local file=$1 size offset length
    size=$(stat -c %s -- "$file")
    offset=8
    while ((offset + 8 <= size)); do
        length=$(od -An -tu1 -j "$offset" -N4 -- "$file" |
            awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }')
        od -An -c -j $((offset + 4)) -N4 -- "$file" | tr -d ' \n'
        echo
        offset=$((offset + 12 + length))
    done
}

pngs=()
for size in "${sizes[@]}"; do
    png="$here/lunar-calendar-$size.png"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$png" -- "$svg"

    # librsvg writes 8-bit RGBA (colour type 6) and no time or text chunks, so
    # the output depends only on the SVG and the librsvg version. Check it, so
    # a different renderer cannot slip in a palette image or a timestamp.
    read -r depth colour < <(od -An -tu1 -j 24 -N2 -- "$png")
    if [[ $depth != 8 || $colour != 6 ]]; then
        echo "render.sh: $png is not 8-bit RGBA (bit depth $depth, colour type $colour)" >&2
        exit 1
    fi
    if png_chunks "$png" | grep -qxE 'tIME|tEXt|zTXt|iTXt'; then
        echo "render.sh: $png carries a timestamp or text metadata" >&2
        exit 1
    fi
    pngs+=("$png")
done

# Every image is stored with 32 bits per pixel (alpha included). The 256x256
# one goes in as a PNG stream, as Windows Vista and later expect for that size.
icotool --create --icon --bit-depth=32 --output="$ico" \
    "${pngs[@]:0:5}" --raw="${pngs[5]}"

echo "render.sh: wrote ${#pngs[@]} PNG files and $(basename -- "$ico")"
icotool --list -- "$ico"
