#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Builds lunar-calendar.exe for Windows on Debian 13 in one command (elsewhere in the project's
# Debian 13 root: scripts/debian13-root.sh -- packaging/windows/build.sh), and the archive that goes out
# with it: installs the MinGW-w64 cross compilers and tools that are missing
# (scripts/packages/windows-<arch>.txt), gets the static Qt for Windows from the cache (build-qt.sh
# unpacks a prepared archive of it, or else builds it the first time, which takes the better part
# of an hour), cross-builds the program from the project's CMakeLists.txt (MinSizeRel), strips it,
# packs it with its licence, the notices of every component built into it and the text on its
# sources into lunar-calendar-<version>-windows-<arch>.zip, makes the Windows Installer package of
# exactly those files, lunar-calendar-<version>-windows-<arch>.msi (lunar-calendar.wxs, with
# Debian's wixl), and checks them (check-exe.sh, release check-msi). Beside each of the two goes its
# bill of materials, <file>.spdx.json (SPDX 2.3), checked as it is made (release sbom).
#
# With a key (LUNAR_SIGN_PKCS12 and LUNAR_SIGN_PASSWORD_FILE, and LUNAR_SIGN_TIMESTAMP_URL for a
# time stamp: see sign.sh) the .exe is signed before it is packed, and the .msi once it is made;
# without one nothing is signed, and the build says so.
#
#   packaging/windows/build.sh [--arch x86_64|i686] [--out DIR] [--qt-source DIR] [--cached-qt-only] [-- CMAKE-ARGS...]
#
# --arch            x86_64 (64-bit Windows, the default) or i686 (32-bit Windows)
# --out             where the .exe, the .zip and Qt's sources are written (default: build-windows-<arch>
#                   in the project); the CMake build tree is kept in DIR/cmake for fast rebuilds
# --qt-source       build Qt from this qtbase source tree, a changed copy of Debian's say, instead of
#                   Debian's own (build-qt.sh --qt-source; cached apart from every other Qt)
# --cached-qt-only  never build Qt: exit 3 when no static Qt for these compilers is cached or
#                   prepared
# Anything after -- goes to CMake, e.g. -- -DSiteAddress=garden.example.org
#
# Beside the archive, DIR/qt-source/ holds the sources the static Qt was built from (Debian's .dsc
# and its tarballs, or a tarball of the --qt-source tree), for a release to publish with it.
# Two unsigned builds of one commit with the same cached Qt give the same .exe, .zip and .msi,
# byte for byte.
# The last line printed is the path of the .zip.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
arch=x86_64
out=""
qt_source=()
cached_qt_only=0
usage() { echo "usage: $0 [--arch x86_64|i686] [--out DIR] [--qt-source DIR] [--cached-qt-only] [-- CMAKE-ARGS...]" >&2; }
while [[ $# -gt 0 ]]; do
    case $1 in
        --arch) [[ $# -ge 2 ]] || { usage; exit 2; }; arch=$2; shift 2 ;;
        --arch=*) arch=${1#--arch=}; shift ;;
        --out) [[ $# -ge 2 ]] || { usage; exit 2; }; out=$2; shift 2 ;;
        --out=*) out=${1#--out=}; shift ;;
        --qt-source) [[ $# -ge 2 ]] || { usage; exit 2; }; qt_source=(--qt-source "$(realpath "$2")"); shift 2 ;;
        --qt-source=*) qt_source=(--qt-source "$(realpath "${1#--qt-source=}")"); shift ;;
        --cached-qt-only) cached_qt_only=1; shift ;;
        --) shift; break ;;
        -h|--help) usage; exit 0 ;;
        *) echo "unknown argument: $1" >&2; usage; exit 2 ;;
    esac
done
case $arch in
    x86_64|i686) ;;
    *) echo "unsupported architecture: $arch (x86_64 or i686)" >&2; exit 2 ;;
esac
out=${out:-$root/build-windows-$arch}
mkdir -p "$out"
out=$(cd "$out" && pwd)
triplet=$arch-w64-mingw32
say() { printf '[windows %s] %s\n' "$arch" "$*" >&2; }
started=$SECONDS

# --- 1. tools ------------------------------------------------------------------------------------
# scripts/packages/windows-<arch>.txt: the compilers and tools for the static Qt and the program.
bash "$root/scripts/deps.sh" "windows-$arch" >&2

# --- 2. the static Qt for Windows ---------------------------------------------------------------
# From the cache, or a prepared archive of it (build-qt.sh --cached-only says why neither holds it).
if ! prefix=$(bash "$here/build-qt.sh" --arch "$arch" "${qt_source[@]}" --cached-only); then
    if [[ $cached_qt_only == 1 ]]; then
        say "no static Qt for $arch is cached for these compilers and sources"
        exit 3
    fi
    cache=${LUNAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lunar-calendar-windows}
    mkdir -p "$cache"
    qt_log=$cache/build-qt-$arch.log
    say "building the static Qt for $arch once: this takes the better part of an hour"
    say "progress: tail -f $qt_log"
    # Everything goes to the log; build-qt.sh's own progress lines are shown here too.
    if ! prefix=$(bash "$here/build-qt.sh" --arch "$arch" "${qt_source[@]}" \
                  2> >(tee -a "$qt_log" | grep --line-buffered '^\[build-qt' >&2) |
                  tee -a "$qt_log" | tail -n 1) ||
        [[ ! -f $prefix/lib/cmake/Qt6/qt.toolchain.cmake ]]; then
        tail -n 30 "$qt_log" >&2
        echo "building the static Qt for $arch failed; the whole log is $qt_log" >&2
        exit 1
    fi
fi
say "Qt: $prefix"

# --- 3. the program ------------------------------------------------------------------------------
# What could differ between two builds of one commit is fixed: every time in the program and the
# archive is the commit's (SOURCE_DATE_EPOCH; rcc reads it for the resources' times), the build's
# folders stay out of the program (LUNAR_REPRODUCIBLE), the linker writes no time into it.
SOURCE_DATE_EPOCH=$(bash "$root/packaging/source-date-epoch.sh")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
# GNU tools translate their messages by LANGUAGE even under LC_ALL=C.UTF-8.
unset LANGUAGE
umask 022
build=$out/cmake
toolchain=$prefix/lib/cmake/Qt6/qt.toolchain.cmake
# A build tree made against another Qt (another arch or cache key) cannot switch toolchains.
if [[ -f $build/CMakeCache.txt ]] &&
    [[ $(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt") != "$toolchain" ]]; then
    say "the build tree in $build was made against another Qt: starting it afresh"
    rm -rf "$build"
fi
# CI treats every compiler warning as an error, as scripts/test.sh does.
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
# The link map tells the licence notices and their check what went into the program. Its headings
# are read, and ld writes them in the language of its locale: whatever the environment, every link
# runs in the C locale and without LANGUAGE, through a linker launcher.
map=$build/lunar-calendar.map
link_in_c_locale="env;-u;LANGUAGE;LC_ALL=C"
# Qt's toolchain file names the cross compiler's by the path the static Qt was built at; the Qt
# may since have been moved, or unpacked elsewhere from a prepared archive. Debian's Qt 6.8 links
# no plugin into a static program unless asked (its QT_SKIP_AUTO_PLUGIN_INCLUSION defaults to ON):
# the program needs the Windows platform plugin, the style plugin (Windows 11 and Vista styles) and
# the ICO image plugin, Qt's defaults.
cmake -S "$root" -B "$build" -G Ninja -DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF \
    "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DQT_CHAINLOAD_TOOLCHAIN_FILE=$prefix/toolchain-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DLUNAR_BUILD_TESTS=OFF -DLUNAR_BUILD_BENCH=OFF -DLUNAR_INSTALL_RULES=OFF \
    -DLUNAR_REPRODUCIBLE=ON "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=$map" \
    "-DCMAKE_C_LINKER_LAUNCHER=$link_in_c_locale" "-DCMAKE_CXX_LINKER_LAUNCHER=$link_in_c_locale" \
    "-DLUNAR_WARNINGS_AS_ERRORS=$werror" \
    "$@" >"$out/cmake-configure.log" || { cat "$out/cmake-configure.log" >&2; exit 1; }
# rcc writes the time into the resources it compiles, and Ninja reruns it only for a changed
# input: a tree kept from an earlier commit would go on giving that commit's time. The resources are
# compiled again whenever the time changes.
if [[ $(cat "$build/.source-date-epoch" 2>/dev/null) != "$SOURCE_DATE_EPOCH" ]]; then
    find "$build" -name 'qrc_*.cpp' -path '*/.rcc/*' -delete
    echo "$SOURCE_DATE_EPOCH" >"$build/.source-date-epoch"
fi
cmake --build "$build"

exe=$out/lunar-calendar.exe
"$triplet-strip" --strip-all -o "$exe" "$build/lunar-calendar.exe"
site=$(sed -n 's/^SiteAddress:STRING=//p' "$build/CMakeCache.txt")

# --- 4. signing, when the maintainer has a key --------------------------------------------------
sign=()
if [[ -n ${LUNAR_SIGN_PKCS12:-}${LUNAR_SIGN_PASSWORD_FILE:-}${LUNAR_SIGN_TIMESTAMP_URL:-} ]]; then
    sign=(bash "$here/sign.sh" --url "http://$site")
    "${sign[@]}" "$exe"
else
    say "not signed: no key given (LUNAR_SIGN_PKCS12 and LUNAR_SIGN_PASSWORD_FILE, see sign.sh)"
fi

# --- 5. the archive: the program, its licence, the notices, the text on the sources -------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
translation=$(sed -n 's/^LUNAR_QT_TRANSLATION_BUILT_IN:INTERNAL=//p' "$build/CMakeCache.txt")
commit=$(git -C "$root" rev-parse HEAD 2>/dev/null) || commit=""
release=(/usr/bin/python3 "$here/release")
common=(--qt "$prefix" --map "$map" --translation "$translation")
staging=$out/archive
rm -rf "$staging" && mkdir -p "$staging"
"${release[@]}" notices "${common[@]}" --program-licence "$root/LICENSE" --version "$version" --arch "$arch" \
    >"$staging/THIRD-PARTY-NOTICES.txt"
"${release[@]}" sources "${common[@]}" --version "$version" --arch "$arch" --commit "$commit" >"$staging/SOURCES.txt"
folder=lunar-calendar-$version
zip=$out/lunar-calendar-$version-windows-$arch.zip
"${release[@]}" archive --epoch "$SOURCE_DATE_EPOCH" --out "$zip" \
    "$folder/lunar-calendar.exe=$exe" "$folder/LICENSE.txt=$root/LICENSE" \
    "$folder/THIRD-PARTY-NOTICES.txt=$staging/THIRD-PARTY-NOTICES.txt" "$folder/SOURCES.txt=$staging/SOURCES.txt"
# The installer of the same files.
msi=$out/lunar-calendar-$version-windows-$arch.msi
"${release[@]}" msi --wxs "$here/lunar-calendar.wxs" --zip "$zip" --version "$version" --arch "$arch" \
    --site "$site" --icon "$root/app/icons/lunar-calendar.ico" --epoch "$SOURCE_DATE_EPOCH" --out "$msi"
((${#sign[@]} == 0)) || "${sign[@]}" "$msi"
# The bill of materials beside each, made once the files are final (the .msi signed).
"${release[@]}" sbom "${common[@]}" --program-licence "$root/LICENSE" --version "$version" --arch "$arch" \
    --site "$site" --epoch "$SOURCE_DATE_EPOCH" --commit "$commit" --notices "$staging/THIRD-PARTY-NOTICES.txt" \
    "$zip" "$msi"
# The sources the static Qt was built from, to be published beside the archive.
rm -rf "$out/qt-source" && mkdir -p "$out/qt-source"
cp "$prefix/legal/source/"* "$out/qt-source/"

# --- 6. checks -----------------------------------------------------------------------------------
bash "$here/check-exe.sh" --arch "$arch" --archive "$zip" "$exe"
"${release[@]}" check-msi --msi "$msi" --zip "$zip" --version "$version" --arch "$arch" --site "$site" \
    --facts "$root/tests/e2e/calendar_facts.py"

size=$(stat -c %s "$exe")
say "built in $((SECONDS - started)) s: $(numfmt --to=iec-i --suffix=B "$size") ($size bytes)," \
    "unstripped $(stat -c %s "$build/lunar-calendar.exe") bytes; archive $(stat -c %s "$zip") bytes;" \
    "installer $(stat -c %s "$msi") bytes ($(basename "$msi"))"
echo "$zip"
