#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Builds the prepared archives of the static Qt for Windows that seed-qt.sh takes, and checks them
# against the project's list of them, prepared-qt.sha256: the same commit gives the same bytes, on
# any machine with the same Debian packages, in any folder.
#
#   packaging/windows/prepare-qt.sh [--arch x86_64|i686]... [--out DIR] [--cache DIR]
#   packaging/windows/prepare-qt.sh --pack NAME --cache DIR [--out DIR]
#
# --arch   the architecture to prepare (more than once for more; default: both)
# --out    where the archives go (default: prepared-qt in the project)
# --cache  the cache folder to build in (default: DIR/cache, made afresh for the run); a complete
#          Qt of the right key that was built there is packed as it is, one unpacked there from a
#          prepared archive is not (that would only copy the archive)
# --pack   only packs the complete Qt DIR/NAME (qt-<version>-<arch>-<key>), built or not, and
#          prints its SHA-256 and name: the packing alone, for its test
#
# Each Qt is built by build-qt.sh from Debian's qt6-base source, never seeded from an archive, and
# packed as qt-<version>-<arch>-<key>.tar.xz, the cache folder of that name: its members in the
# order of their names, owned by 0:0, with the source's own time (the stamp's "time:") and modes
# that no umask changes, compressed by xz at level 6 on one thread. build-qt.sh has already refused
# a Qt whose files name the folders it was built in. Run it on Debian 13 (the project's root:
# scripts/debian13-root.sh --bind . --bind DIR -- packaging/windows/prepare-qt.sh --out DIR).
#
# Prints, for each archive, its name and SHA-256 and whether it is the one prepared-qt.sha256
# lists. Exits 0 when every archive is, 1 when one is not (or is not listed) or a build failed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
arches=() out=$root/prepared-qt cache="" pack_only=""
usage() { echo "usage: $0 [--arch x86_64|i686]... [--out DIR] [--cache DIR] | $0 --pack NAME --cache DIR [--out DIR]" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
    case $1 in
        --arch) [[ $# -ge 2 ]] || usage; arches+=("$2"); shift 2 ;;
        --out) [[ $# -ge 2 ]] || usage; out=$2; shift 2 ;;
        --cache) [[ $# -ge 2 ]] || usage; cache=$2; shift 2 ;;
        --pack) [[ $# -ge 2 ]] || usage; pack_only=$2; shift 2 ;;
        *) usage ;;
    esac
done
((${#arches[@]} > 0)) || arches=(x86_64 i686)
for arch in "${arches[@]}"; do
    [[ $arch == x86_64 || $arch == i686 ]] || { echo "unsupported architecture: $arch (x86_64 or i686)" >&2; exit 2; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
cache=${cache:-$out/cache}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
say() { printf '[prepare-qt] %s\n' "$*" >&2; }

# pack NAME: the cache folder NAME as OUT/NAME.tar.xz, the same bytes whenever it holds the same files.
pack() {
    local name=$1 epoch
    epoch=$(sed -n 's/^time: @\([0-9]\+\)$/\1/p' "$cache/$name/.lunar-qt-complete")
    [[ -n $epoch ]] || { say "$cache/$name/.lunar-qt-complete has no time: not built by this build-qt.sh"; return 1; }
    LC_ALL=C tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
        --mtime="@$epoch" --mode=u+rw,go+r,go-w,a+X --exclude="$name/.lunar-qt-seeded" \
        -C "$cache" "$name" | xz -6 -T1 --check=crc64 >"$out/$name.tar.xz.partial"
    mv "$out/$name.tar.xz.partial" "$out/$name.tar.xz"
}

if [[ -n $pack_only ]]; then
    [[ -n $cache && -f $cache/$pack_only/.lunar-qt-complete ]] || { say "no complete Qt $cache/$pack_only"; exit 1; }
    pack "$pack_only" || exit 1
    echo "$(sha256sum <"$out/$pack_only.tar.xz" | cut -d' ' -f1)  $pack_only.tar.xz"
    exit 0
fi

failures=0
for arch in "${arches[@]}"; do
    started=$SECONDS
    # No archive is in reach, so build-qt.sh builds (or finds one built in this cache).
    if ! prefix=$(LUNAR_WIN_CACHE=$cache LUNAR_WIN_QT_ARCHIVES=$cache/.no-prepared-archives \
            bash "$here/build-qt.sh" --arch "$arch" | tail -n 1) || [[ ! -f $prefix/.lunar-qt-complete ]]; then
        say "FAILED: building the static Qt for $arch (packaging/windows/build-qt.sh --arch $arch)"
        failures=$((failures + 1))
        continue
    fi
    name=$(basename "$prefix")
    if [[ -f $prefix/.lunar-qt-seeded ]]; then
        say "FAILED: $prefix was unpacked from $(cat "$prefix/.lunar-qt-seeded"), not built: use a cache of its own"
        failures=$((failures + 1))
        continue
    fi
    pack "$name" || { failures=$((failures + 1)); continue; }
    sum=$(sha256sum <"$out/$name.tar.xz" | cut -d' ' -f1)
    listed=$(awk -v name="$name.tar.xz" '!/^[[:space:]]*#/ && NF == 2 && $2 == name { print $1; exit }' \
        "$here/prepared-qt.sha256" 2>/dev/null || true)
    echo "$sum  $name.tar.xz"
    if [[ $sum == "$listed" ]]; then
        say "$name.tar.xz: the bytes packaging/windows/prepared-qt.sha256 lists ($((SECONDS - started)) s)"
    elif [[ -n $listed ]]; then
        say "FAILED: $name.tar.xz is not the archive prepared-qt.sha256 lists (listed: $listed)"
        failures=$((failures + 1))
    else
        say "FAILED: prepared-qt.sha256 lists no $name.tar.xz (a new key: list the line above)"
        failures=$((failures + 1))
    fi
done
((failures == 0))
