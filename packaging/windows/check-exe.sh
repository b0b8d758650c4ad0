#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Checks a built lunar-calendar.exe without running it:
#   - a PE32+ (x86_64) or PE32 (i686) executable for the Windows GUI subsystem;
#   - its resources hold the icon MAINICON with the six 32-bit images of app/icons/lunar-calendar.ico
#     (16 to 256 pixels) and, as RT_MANIFEST id 1, the manifest the build generated, byte for byte;
#   - it imports ShellExecuteA from SHELL32.dll (the web address goes to the browser through it);
#   - every DLL it imports comes with Windows itself (no MinGW run-time, no Qt DLLs);
#   - Qt's plugins that a static program must carry are linked in: the Windows platform plugin,
#     the style plugin (the Windows 11 and Windows Vista styles) and the ICO image plugin;
#   - Qt's Russian translation (qtbase_ru.qm) is inside, byte for byte.
# With --archive, also the archive that goes out with it:
#   - it holds this very .exe, byte for byte, with the program's licence, the third-party notices
#     and the text on the sources;
#   - every component linked into the .exe (by the link map) has its notice, and every licence text
#     it needs is there in full (packaging/windows/release check).
#
#   packaging/windows/check-exe.sh [--arch x86_64|i686] [--manifest FILE] [--translation FILE]
#                                  [--archive ZIP [--map FILE] [--qt PREFIX]] EXE
#
# --manifest     the application manifest the build generated (default: the one in the CMake tree
#                that packaging/windows/build.sh keeps beside the .exe, cmake/generated/)
# --translation  Qt's translation the build put into the program (default: the one that CMake
#                tree names)
# --archive      the .zip packaging/windows/build.sh made of the program
# --map          the program's link map (default: the one in that CMake tree)
# --qt           the static Qt the program was linked with (default: the one that CMake tree names)
# Prints ok/FAIL per check; exits 1 if any check failed, 2 on wrong usage or missing tools.
set -uo pipefail

arch=x86_64 manifest="" translation="" archive="" map="" qt=""
usage() { echo "usage: $0 [--arch x86_64|i686] [--manifest FILE] [--translation FILE] [--archive ZIP [--map FILE] [--qt PREFIX]] EXE" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
    case $1 in
        --arch) [[ $# -ge 2 ]] || usage; arch=$2; shift 2 ;;
        --arch=*) arch=${1#--arch=}; shift ;;
        --manifest) [[ $# -ge 2 ]] || usage; manifest=$2; shift 2 ;;
        --manifest=*) manifest=${1#--manifest=}; shift ;;
        --translation) [[ $# -ge 2 ]] || usage; translation=$2; shift 2 ;;
        --translation=*) translation=${1#--translation=}; shift ;;
        --archive|--map|--qt) [[ $# -ge 2 ]] || usage; declare "${1#--}=$2"; shift 2 ;;
        --archive=*|--map=*|--qt=*) option=${1%%=*}; declare "${option#--}=${1#*=}"; shift ;;
        -h|--help) usage ;;
        -*) echo "unknown option: $1" >&2; usage ;;
        *) break ;;
    esac
done
[[ $# -eq 1 ]] || usage
exe=$1
case $arch in
    x86_64) want_format=pei-x86-64 want_magic=020b kind='PE32+ (x86-64)' ;;
    i686) want_format=pei-i386 want_magic=010b kind='PE32 (i386)' ;;
    *) echo "unsupported architecture: $arch (x86_64 or i686)" >&2; exit 2 ;;
esac
[[ -f $exe ]] || { echo "no such file: $exe" >&2; exit 2; }
manifest=${manifest:-$(dirname "$exe")/cmake/generated/lunar-calendar.manifest}
[[ -f $manifest ]] || { echo "no manifest to compare with: $manifest (give --manifest)" >&2; exit 2; }
translation=${translation:-$(sed -n 's/^LUNAR_QT_TRANSLATION_BUILT_IN:INTERNAL=//p' \
    "$(dirname "$exe")/cmake/CMakeCache.txt" 2>/dev/null)}
[[ -n $translation && -f $translation ]] ||
    { echo "no translation to look for: '$translation' (give --translation)" >&2; exit 2; }
for tool in wrestool icotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (Debian package icoutils)" >&2; exit 2; }
done

# DLLs that every Windows 10 and 11 installation has; api-ms-win-* are Windows' API sets.
system_dlls=(advapi32 authz bcrypt comctl32 comdlg32 crypt32 d2d1 d3d9 d3d11 d3d12 dcomp dnsapi
    dwmapi dwrite dxgi gdi32 gdiplus imm32 iphlpapi kernel32 mpr msvcrt netapi32 ntdll ole32
    oleaut32 secur32 setupapi shcore shell32 shlwapi user32 userenv uxtheme version winmm
    winspool.drv ws2_32 wtsapi32)
# Qt's static plugins the program cannot do without, by the class name each carries in its
# metadata: a static Qt 6.8 from Debian links none unless asked (build.sh asks), and without the
# platform plugin the program cannot start.
qt_plugins=(QWindowsIntegrationPlugin QModernWindowsStylePlugin QICOPlugin)
is_system_dll() { # NAME.dll in lower case
    local name=${1%.dll} known
    [[ $name == api-ms-win-* ]] && return 0
    for known in "${system_dlls[@]}"; do
        [[ $name == "$known" || $1 == "$known" ]] && return 0
    done
    return 1
}

# objdump's and unzip's words are read below: in English, whatever the user's language.
export LC_ALL=C.UTF-8
unset LANGUAGE
failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The private headers of the file, read by the first objdump that knows its format (the
# architecture's own, else any other MinGW or the host's, so a wrong file is still described).
headers=""
for objdump in "$arch-w64-mingw32-objdump" objdump x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump; do
    command -v "$objdump" >/dev/null || continue
    if headers=$("$objdump" -p -- "$exe" 2>/dev/null) && [[ -n $headers ]]; then break; fi
    headers=""
done

if [[ -z $headers ]]; then
    fail "$exe is not a Windows executable that objdump can read"
else
    format=$(sed -n 's/.*file format \([^ ]*\).*/\1/p' <<<"$headers" | head -n 1)
    magic=$(awk '$1 == "Magic" {print $2; exit}' <<<"$headers")
    if [[ $format == "$want_format" && $magic == "$want_magic" ]]; then
        ok "$kind executable"
    else
        fail "not a $kind executable: file format $format, optional header magic $magic"
    fi

    subsystem=$(awk '$1 == "Subsystem" {print $2; exit}' <<<"$headers")
    if [[ $subsystem == 00000002 ]]; then
        ok "Windows GUI subsystem"
    else
        fail "subsystem $subsystem, not 00000002 (Windows GUI): a console window would open with it"
    fi

    # "DLL function" for every imported function, DLL names in lower case. binutils 2.40 writes
    # "vma hint name", 2.44 (Debian 13) "vma ordinal hint name" with the ordinal <none>.
    imports=$(awk '
        /^[^ \t]/ { dll = "" }
        /^[ \t]*DLL Name:/ { dll = tolower($3); print dll " -"; next }
        dll != "" && /^[ \t]+[0-9a-f]+[ \t]+([0-9]+|<none>[ \t]+[0-9a-f]+)[ \t]+[^ \t]+$/ { print dll " " $NF }
    ' <<<"$headers")
    if grep -qx 'shell32.dll ShellExecuteA' <<<"$imports"; then
        ok "imports ShellExecuteA from SHELL32.dll"
    else
        fail "does not import ShellExecuteA from SHELL32.dll"
    fi

    dlls=$(cut -d' ' -f1 <<<"$imports" | sort -u)
    foreign=()
    for dll in $dlls; do
        is_system_dll "$dll" || foreign+=("$dll")
    done
    if [[ -z $dlls ]]; then
        fail "no imported DLLs found"
    elif [[ ${#foreign[@]} -eq 0 ]]; then
        ok "imports only Windows system DLLs ($(wc -w <<<"$dlls") DLLs)"
    else
        fail "imports DLLs that do not come with Windows: ${foreign[*]}"
    fi
fi

missing_plugins=()
for plugin in "${qt_plugins[@]}"; do
    LC_ALL=C grep -qaF -- "$plugin" "$exe" || missing_plugins+=("$plugin")
done
if ((${#missing_plugins[@]} == 0)); then
    ok "Qt's plugins linked in: ${qt_plugins[*]}"
else
    fail "Qt's plugins are not linked in: ${missing_plugins[*]} (a static Qt 6.8 from Debian links none by itself)"
fi

# "WIDTHxHEIGHT BITS" for every image of an .ico, smallest first.
icon_images() {
    icotool --list -- "$1" 2>/dev/null |
        sed -n 's/^--icon .*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2 \3/p' |
        sort -n
}
expected_images=$'16x16 32\n32x32 32\n48x48 32\n64x64 32\n128x128 32\n256x256 32'

listing=$(wrestool --list -- "$exe" 2>/dev/null)
if [[ $listing != *"--type=14 --name='MAINICON' "* ]]; then
    fail "no icon MAINICON (RT_GROUP_ICON) among the resources"
else
    wrestool --extract --type=14 --name=MAINICON --output="$scratch/MAINICON.ico" -- "$exe" 2>/dev/null
    images=$(icon_images "$scratch/MAINICON.ico")
    if [[ $images == "$expected_images" ]]; then
        ok "icon MAINICON with six 32-bit images, 16 to 256 pixels"
    else
        fail "icon MAINICON holds [${images//$'\n'/, }], not six 32-bit images of 16, 32, 48, 64, 128 and 256 pixels"
    fi
fi

if [[ $listing != *"--type=24 --name=1 "* ]]; then
    fail "no manifest (RT_MANIFEST id 1) among the resources"
else
    wrestool --extract --raw --type=24 --name=1 --output="$scratch/manifest.xml" -- "$exe" 2>/dev/null
    if cmp -s -- "$scratch/manifest.xml" "$manifest"; then
        ok "manifest (RT_MANIFEST id 1) is the program's manifest"
    else
        fail "manifest (RT_MANIFEST id 1) differs from the program's manifest"
    fi
fi

# Found by its first 16 bytes (a .qm's are its magic number), then compared whole.
translation_size=$(stat -c %s -- "$translation")
pattern=$(head -c 16 -- "$translation" | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
translation_found=0
for offset in $(LC_ALL=C grep -obUaP -- "$pattern" "$exe" | cut -d: -f1); do
    if cmp -s -n "$translation_size" -i "$offset:0" -- "$exe" "$translation"; then
        translation_found=1
        break
    fi
done
if ((translation_found)); then
    ok "Qt's Russian translation $(basename -- "$translation") inside, byte for byte ($translation_size bytes)"
else
    fail "Qt's Russian translation $(basename -- "$translation") is not inside (Qt's own menus would be English)"
fi

# --- The archive -----------------------------------------------------------------------------
if [[ -n $archive ]]; then
    cmake_tree=$(dirname "$exe")/cmake
    map=${map:-$cmake_tree/lunar-calendar.map}
    if [[ -z $qt ]]; then
        qt=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$cmake_tree/CMakeCache.txt" 2>/dev/null)
        qt=${qt%/lib/cmake/Qt6/qt.toolchain.cmake}
    fi
    if [[ ! -f $archive ]]; then
        fail "no archive $archive"
    elif ! listing=$(unzip -Z1 -- "$archive" 2>/dev/null); then
        fail "$archive is not a zip archive"
    else
        folder=$(head -n 1 <<<"$listing" | cut -d/ -f1)
        missing=()
        for name in lunar-calendar.exe LICENSE.txt THIRD-PARTY-NOTICES.txt SOURCES.txt; do
            grep -qxF "$folder/$name" <<<"$listing" || missing+=("$name")
        done
        if ((${#missing[@]} > 0)); then
            fail "the archive lacks ${missing[*]} (it holds: ${listing//$'\n'/, })"
        else
            ok "the archive holds the program, its licence, the third-party notices and the text on the sources"
            unzip -q -d "$scratch/archive" -- "$archive"
            if cmp -s -- "$scratch/archive/$folder/lunar-calendar.exe" "$exe"; then
                ok "the archive's lunar-calendar.exe is the one checked here, byte for byte"
            else
                fail "the archive's lunar-calendar.exe is not the one checked here ($exe)"
            fi
            if [[ ! -f $map || ! -d $qt/legal ]]; then
                fail "the notices cannot be checked: no link map ($map) or no static Qt with its legal folder ($qt)"
            elif notices=$(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/release" check --qt "$qt" --map "$map" \
                               --translation "$translation" --program-licence "$scratch/archive/$folder/LICENSE.txt" \
                               --notices "$scratch/archive/$folder/THIRD-PARTY-NOTICES.txt" 2>&1); then
                echo "$notices"
            else
                echo "$notices"
                failures=$((failures + 1))
            fi
        fi
    fi
fi

if ((failures > 0)); then
    echo "$failures check(s) of $exe failed"
    exit 1
fi
exit 0
