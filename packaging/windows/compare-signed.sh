#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Compares a signed release of the Windows program with a rebuild of it, which no one but the
# maintainer can sign: removes the signature from the signed .exe (osslsigncode remove-signature)
# and requires the rest to be the unsigned .exe, byte for byte, but for exactly the two things
# signing changes and removing the signature keeps:
#   - the PE checksum, in the optional header (at the PE header's offset + 88);
#   - the zero bytes that pad the file to a multiple of 8 bytes, at its end.
#
#   packaging/windows/compare-signed.sh SIGNED.exe UNSIGNED.exe
#
# Says "same:" and exits 0 when the two are the same program, says "differ:" with where they
# differ and exits 1 otherwise; exits 2 on wrong usage or a missing tool.
set -uo pipefail

(($# == 2)) || { echo "usage: $0 SIGNED.exe UNSIGNED.exe" >&2; exit 2; }
signed=$1 unsigned=$2
for file in "$signed" "$unsigned"; do
    [[ -f $file ]] || { echo "no such file: $file" >&2; exit 2; }
done
command -v osslsigncode >/dev/null || { echo "osslsigncode is missing (Debian package osslsigncode)" >&2; exit 2; }
export LC_ALL=C
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
differ() { echo "differ: $*"; exit 1; }

# A little-endian number of 'size' bytes at 'offset' of a file.
number() { # FILE OFFSET SIZE
    od -An -tu"$3" -j "$2" -N "$3" -- "$1" | tr -d ' '
}
pe=$(number "$unsigned" 60 4)
[[ -n $pe && $(od -An -c -j "$pe" -N 4 -- "$unsigned" 2>/dev/null | tr -d ' ') == 'PE\0\0' ]] ||
    { echo "$unsigned is not a Windows program (no PE header)" >&2; exit 2; }
checksum=$((pe + 88))

stripped=$scratch/without-signature.exe
if ! said=$(osslsigncode remove-signature -in "$signed" -out "$stripped" 2>&1) || [[ ! -f $stripped ]]; then
    differ "$signed carries no signature to remove ($(tail -n 1 <<<"$said"))"
fi

size=$(stat -c %s -- "$unsigned") stripped_size=$(stat -c %s -- "$stripped")
padded=$(( (size + 7) / 8 * 8 ))
if ((stripped_size != size && stripped_size != padded)); then
    differ "without its signature $signed has $stripped_size bytes, $unsigned $size (padded to 8: $padded)"
fi
padding=$((stripped_size - size))
if ((padding > 0)) && [[ -n $(tail -c "$padding" -- "$stripped" | tr -d '\0') ]]; then
    differ "the $padding bytes after $unsigned's end are not zero padding"
fi
# cmp -l: the 1-based offset of each differing byte.
outside=()
while read -r offset _; do
    ((offset - 1 >= checksum && offset - 1 < checksum + 4)) || outside+=("$((offset - 1))")
done < <(cmp -l -n "$size" -- "$stripped" "$unsigned")
if ((${#outside[@]} > 0)); then
    differ "${#outside[@]} bytes differ outside the PE checksum, the first at offset ${outside[0]}"
fi
echo "same: $signed without its signature is $unsigned, but for the PE checksum and $padding bytes of zero padding"
