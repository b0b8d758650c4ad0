#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Builds the Debian package of lunar-calendar with Debian's hardening flags and puts it into a folder:
#
#   packaging/build-deb.sh [--build-dir DIR] OUTPUT_DIR [-- CMAKE_ARGS...]
#
# The program is built once more for the package, in DIR (default: a temporary folder removed at
# the end; give a lasting one to rebuild only what changed). The compiler and linker flags are
# those of dpkg-buildflags (CPPFLAGS, CXXFLAGS, LDFLAGS) plus -Wl,-z,now for full RELRO.
# The package is reproducible: two builds of one commit give the same .deb, byte for byte, from any
# folder, at any time, under any umask, time zone or locale. Every time in it is the commit's
# (SOURCE_DATE_EPOCH, from packaging/source-date-epoch.sh), the build's folders are kept out of the
# program, and the modes of its folders do not follow the umask.
# CMAKE_ARGS go to the configure step, e.g. -DSiteAddress=... -DApplicationId=...
# The last line printed is the path of the .deb. Installs what is missing first
# (scripts/packages/build.txt and package.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() { echo "usage: $0 [--build-dir DIR] OUTPUT_DIR [-- CMAKE_ARGS...]" >&2; }
build=""
output=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build-dir) [[ $# -ge 2 ]] || { usage; exit 2; }; build=$2; shift 2 ;;
        --build-dir=*) build=${1#--build-dir=}; shift ;;
        -h|--help) usage; exit 0 ;;
        --) shift; break ;;
        -*) echo "unknown option: $1" >&2; usage; exit 2 ;;
        *) [[ -z $output ]] || { usage; exit 2; }; output=$1; shift ;;
    esac
done
[[ -n $output ]] || { usage; exit 2; }

# Progress goes to stderr: the last line on stdout is the package's path.
bash "$root/scripts/deps.sh" build package >&2
for tool in cmake cpack dpkg-buildflags dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "build-deb: $tool is missing (scripts/deps.sh build package installs it)" >&2; exit 1; }
done

mkdir -p "$output"
output=$(cd "$output" && pwd)
if [[ -z $build ]]; then
    build=$(mktemp -d)
    trap 'rm -rf "$build"' EXIT
fi
mkdir -p "$build"
build=$(cd "$build" && pwd)

# What could differ between two builds of one commit is fixed here: the time of every file in the
# package, the modes of its folders, the build's messages and time stamps.
SOURCE_DATE_EPOCH=$(bash "$root/packaging/source-date-epoch.sh")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
# GNU tools translate their messages by LANGUAGE even under LC_ALL=C.UTF-8.
unset LANGUAGE
umask 022

# dpkg-buildflags maps the current folder away in debug information (-ffile-prefix-map).
cd "$root"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DLUNAR_BUILD_TESTS=OFF \
    -DLUNAR_REPRODUCIBLE=ON \
    "$@" >/dev/null
cmake --build "$build"

# CPack keeps its working files beside the package; only the .deb goes to the output folder.
rm -rf "$build/deb"
(cd "$build" && cpack -G DEB -B "$build/deb" >/dev/null)
shopt -s nullglob
debs=("$build"/deb/*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "build-deb: cpack made ${#debs[@]} packages, expected 1" >&2; exit 1; }
cp "${debs[0]}" "$output/"
echo "$output/$(basename "${debs[0]}")"
