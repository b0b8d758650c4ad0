#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Checks a built lunar-calendar.exe without running it, reading the file as Windows does (the
# release tool's check-exe, packaging/windows/release/exe.py, with Debian's pefile):
#   - a PE32+ (x86_64) or PE32 (i686) executable for the Windows GUI subsystem;
#   - its resources hold the icon MAINICON with the six 32-bit images of app/icons/lunar-calendar.ico
#     (16 to 256 pixels) and, as RT_MANIFEST id 1, the manifest the build generated, byte for byte;
#   - it imports ShellExecuteA from SHELL32.dll (the web address goes to the browser through it);
#   - every DLL it imports comes with Windows itself (no MinGW run-time, no Qt DLLs);
#   - Qt's Russian translation (qtbase_ru.qm) is inside, byte for byte.
# With --archive, also the archive that goes out with it:
#   - it holds this very .exe, byte for byte, with the program's licence, the third-party notices
#     and the text on the sources;
#   - every component linked into the .exe (by the link map) has its notice, and every licence text
#     it needs is there in full.
# What the program must be (its DLLs, functions, icon images, manifest, the archive's files) is
# written out once, at the top of packaging/windows/release/exe.py.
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
    x86_64|i686) ;;
    *) echo "unsupported architecture: $arch (x86_64 or i686)" >&2; exit 2 ;;
esac
[[ -f $exe ]] || { echo "no such file: $exe" >&2; exit 2; }
cmake_tree=$(dirname "$exe")/cmake
manifest=${manifest:-$cmake_tree/generated/lunar-calendar.manifest}
[[ -f $manifest ]] || { echo "no manifest to compare with: $manifest (give --manifest)" >&2; exit 2; }
translation=${translation:-$(sed -n 's/^LUNAR_QT_TRANSLATION_BUILT_IN:INTERNAL=//p' "$cmake_tree/CMakeCache.txt" 2>/dev/null)}
[[ -n $translation && -f $translation ]] ||
    { echo "no translation to look for: '$translation' (give --translation)" >&2; exit 2; }
/usr/bin/python3 -c 'import pefile' 2>/dev/null ||
    { echo "Python's pefile is missing (Debian package python3-pefile)" >&2; exit 2; }

options=(--arch "$arch" --manifest "$manifest" --translation "$translation")
if [[ -n $archive ]]; then
    if [[ -z $qt ]]; then
        qt=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$cmake_tree/CMakeCache.txt" 2>/dev/null)
        qt=${qt%/lib/cmake/Qt6/qt.toolchain.cmake}
    fi
    options+=(--archive "$archive" --map "${map:-$cmake_tree/lunar-calendar.map}" --qt "$qt")
fi
exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/release" check-exe "${options[@]}" -- "$exe"
