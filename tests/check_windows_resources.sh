#!/bin/bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Checks the Windows resources of lunar-calendar as the build generates them: the resource script
# compiles with the 32-bit MinGW resource compiler, the compiled resources hold the program icon
# MAINICON, manifest 1 and the version information of the project's version, and the icon and
# manifest files themselves are what Windows needs.
#
#   bash tests/check_windows_resources.sh <source-dir> <resource-script> <manifest> <version> <scratch-dir>
#
# Prints one line per failed check and exits 1 if any failed; exits 77
# (skipped) when the MinGW binutils or icoutils are not installed.
set -uo pipefail

if (($# != 5)); then
    echo "usage: $0 <source-dir> <resource-script> <manifest> <version> <scratch-dir>" >&2
    exit 2
fi
src=$(cd -- "$1" && pwd) || { echo "no source folder $1" >&2; exit 2; }
rc=$2 manifest=$3 version=$4
if ! mkdir -p -- "$5" || ! scratch=$(cd -- "$5" && pwd); then
    echo "cannot use scratch folder $5" >&2
    exit 2
fi
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "not a version: $version" >&2; exit 2; }
# The four numbers Windows shows: the project's three and a zero.
file_version=$version.0
# As VS_FIXEDFILEINFO holds them: two 32-bit words, each in little-endian order.
le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
fixed_version=$(le16 "${BASH_REMATCH[2]}")$(le16 "${BASH_REMATCH[1]}")$(le16 0)$(le16 "${BASH_REMATCH[3]}")

windres=i686-w64-mingw32-windres
linker=i686-w64-mingw32-ld
for tool in "$windres:binutils-mingw-w64-i686" "$linker:binutils-mingw-w64-i686" \
            "icotool:icoutils" "wrestool:icoutils"; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
        echo "SKIP: ${tool%%:*} not found (install the Debian package ${tool#*:})"
        exit 77
    fi
done

ico="$src/app/icons/lunar-calendar.ico"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# "WIDTHxHEIGHT BITS" for every image of an .ico, smallest first.
icon_images() {
    icotool --list -- "$1" |
        sed -n 's/^--icon .*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2 \3/p' |
        sort -n
}
expected_images=$'16x16 32\n32x32 32\n48x48 32\n64x64 32\n128x128 32\n256x256 32'

# Every byte of a file as one string of lowercase hex digits.
hex_of() {
    od -An -tx1 -v -- "$1" | tr -d ' \n'
}

# --- The icon file and the PNG images it is made from ----------------------

if ! images=$(icon_images "$ico") || [[ -z $images ]]; then
    fail "icotool cannot read app/icons/lunar-calendar.ico"
elif [[ $images != "$expected_images" ]]; then
    fail "app/icons/lunar-calendar.ico holds [${images//$'\n'/, }], not six 32-bit images of 16, 32, 48, 64, 128 and 256 pixels"
fi

for size in 16 32 48 64 128 256; do
    png="$src/app/icons/lunar-calendar-$size.png"
    if [[ ! -f $png ]]; then
        fail "app/icons/lunar-calendar-$size.png is missing"
        continue
    fi
    # The IHDR chunk: width and height (4 bytes each), bit depth, colour type.
    header=$(hex_of "$png" | cut -c1-52)
    want=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x0806' "$size" "$size")
    if [[ $header != "$want" ]]; then
        fail "app/icons/lunar-calendar-$size.png is not an 8-bit RGBA PNG of ${size}x$size pixels"
    fi
done

# --- The manifest text -------------------------------------------------------

# Is attribute $2 of the XML start tag $1 set to $3?
has_attribute() {
    [[ $1 == *[[:space:]]"$2=\"$3\""* || $1 == *[[:space:]]"$2='$3'"* ]]
}

text=$(tr '\n\r\t' '   ' <"$manifest" 2>/dev/null)
if [[ -z $text ]]; then
    fail "the manifest $manifest is missing or empty"
else
    if command -v xmllint >/dev/null 2>&1 && ! xmllint --noout --nonet "$manifest" 2>/dev/null; then
        fail "the manifest is not well-formed XML"
    fi

    if [[ $text =~ \<assemblyIdentity[^\>]*Microsoft\.Windows\.Common-Controls[^\>]*\> ]]; then
        controls=${BASH_REMATCH[0]}
        for attribute in 'type=win32' 'name=Microsoft.Windows.Common-Controls' 'version=6.0.0.0' \
                         'processorArchitecture=*' 'publicKeyToken=6595b64144ccf1df' 'language=*'; do
            if ! has_attribute "$controls" "${attribute%%=*}" "${attribute#*=}"; then
                fail "manifest: the Common-Controls dependency lacks ${attribute%%=*}=\"${attribute#*=}\""
            fi
        done
    else
        fail "manifest: no dependency on Microsoft.Windows.Common-Controls"
    fi

    if [[ $text =~ \<assemblyIdentity[^\>]*LunarCalendar\.LunarCalendar[^\>]*\> ]]; then
        has_attribute "${BASH_REMATCH[0]}" version "$file_version" ||
            fail "manifest: the program's assemblyIdentity is not version=\"$file_version\""
    else
        fail "manifest: no assemblyIdentity of the program"
    fi

    if [[ $text =~ \<requestedExecutionLevel[^\>]*\> ]]; then
        level=${BASH_REMATCH[0]}
        has_attribute "$level" level asInvoker || fail "manifest: requestedExecutionLevel is not level=\"asInvoker\""
        has_attribute "$level" uiAccess false || fail "manifest: requestedExecutionLevel is not uiAccess=\"false\""
    else
        fail "manifest: no requestedExecutionLevel"
    fi

    # Qt 6 runs on Windows 10 and 11 only: the manifest declares those (one id) and no older one.
    declared=$(grep -o 'supportedOS Id="{[^}]*}"' "$manifest" | sed 's/.*{\(.*\)}.*/\1/' | tr '\n' ' ')
    [[ $declared == "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a " ]] ||
        fail "manifest: declares the Windows versions ${declared:-none}, not Windows 10 and 11 alone (8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)"

    # Qt chooses the DPI awareness itself and cannot change one the manifest fixed.
    if [[ $text =~ [Dd]pi[Aa]ware ]]; then
        fail "manifest: sets a DPI awareness, which Qt must be left to choose"
    fi
fi

# --- Compiling the resource script ------------------------------------------

# As the build does it, from another working directory.
object="$scratch/lunar-calendar-res.o"
rm -f -- "$object"
if ! log=$(cd -- "$scratch" && "$windres" "$rc" -O coff -o "$object" 2>&1); then
    fail "$windres $rc -O coff failed: ${log//$'\n'/ | }"
fi

if [[ ! -s $object ]]; then
    echo "$failures check(s) failed"
    exit 1
fi

# Link the resources alone into a PE image (it is never run: the entry point
# is a dummy) so that wrestool reads them the way Windows finds them.
exe="$scratch/lunar-calendar-res.exe"
rm -f -- "$exe"
if ! log=$("$linker" --subsystem=windows --entry=0 -o "$exe" "$object" 2>&1); then
    fail "linking the resource object with $linker failed: ${log//$'\n'/ | }"
    echo "$failures check(s) failed"
    exit 1
fi
listing=$(wrestool --list -- "$exe")

if [[ $listing != *"--type=14 --name='MAINICON' "* ]]; then
    fail "resources: no RT_GROUP_ICON (type 14) named MAINICON"
else
    wrestool --extract --type=14 --name=MAINICON --output="$scratch/MAINICON.ico" -- "$exe"
    images=$(icon_images "$scratch/MAINICON.ico")
    if [[ $images != "$expected_images" ]]; then
        fail "resources: MAINICON holds [${images//$'\n'/, }], not the six 32-bit images of lunar-calendar.ico"
    fi
fi

if [[ $listing != *"--type=24 --name=1 "* ]]; then
    fail "resources: no RT_MANIFEST (type 24) with id 1"
else
    wrestool --extract --raw --type=24 --name=1 --output="$scratch/manifest-1.xml" -- "$exe"
    if ! cmp -s -- "$scratch/manifest-1.xml" "$manifest"; then
        fail "resources: manifest 1 differs from the generated manifest"
    fi
fi

if [[ $listing != *"--type=16 --name=1 "* ]]; then
    fail "resources: no VERSIONINFO (type 16) with id 1"
else
    versioninfo="$scratch/versioninfo.bin"
    wrestool --extract --raw --type=16 --name=1 --output="$versioninfo" -- "$exe"

    # VS_FIXEDFILEINFO follows its signature 0xFEEF04BD: structure version,
    # then file and product version as two little-endian words each.
    hex=$(hex_of "$versioninfo")
    fixed=${hex#*bd04effe}
    if [[ $fixed == "$hex" ]]; then
        fail "resources: VERSIONINFO has no fixed file information"
    elif [[ ${fixed:8:32} != "$fixed_version$fixed_version" ]]; then
        fail "resources: VERSIONINFO fixed FILEVERSION/PRODUCTVERSION are not $file_version"
    fi

    # The strings are UTF-16; with the zero bytes dropped each key runs into its value.
    strings=$(tr -d '\000' <"$versioninfo")
    for pair in "FileVersion=$file_version" "ProductVersion=$file_version" 'ProductName=Lunar planting calendar' \
                'OriginalFilename=lunar-calendar.exe' 'InternalName=lunar-calendar' \
                'FileDescription=Lunar planting calendar for March 2011' \
                'LegalCopyright=Copyright (C) 2011-2026 The Lunar Calendar developers. MIT License; the components built in under their own licences, see THIRD-PARTY-NOTICES.txt.'; do
        if [[ $strings != *"${pair%%=*}${pair#*=}"* ]]; then
            fail "resources: VERSIONINFO string ${pair%%=*} is not \"${pair#*=}\""
        fi
    done
fi

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "Windows resources OK: MAINICON (6 sizes, 32 bpp), manifest 1, VERSIONINFO $file_version"
