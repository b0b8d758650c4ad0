#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The static check of the Windows program (packaging/windows/check-exe.sh) tried on small
# fixture programs built with the 32-bit MinGW compiler: a sound one passes, and each fault the
# check exists for is reported, and only that fault.
#
#   bash tests/windows_check_exe.sh <source-dir> <manifest> <scratch-dir>
#
# <manifest> is the application manifest the build generates.
#
# Exits 1 if a case went wrong, 77 (skipped) when the MinGW compiler, icoutils (for a fixture's
# icon) or Python's pefile (which the check reads the file with) is missing.
set -uo pipefail

(($# == 3)) || { echo "usage: $0 <source-dir> <manifest> <scratch-dir>" >&2; exit 2; }
src=$(cd -- "$1" && pwd) || exit 2
manifest=$(realpath -- "$2") || exit 2
mkdir -p -- "$3" && scratch=$(cd -- "$3" && pwd) || exit 2

cc=i686-w64-mingw32-gcc
cxx=i686-w64-mingw32-g++
windres=i686-w64-mingw32-windres
for tool in "$cc:gcc-mingw-w64-i686" "$cxx:g++-mingw-w64-i686" "$windres:binutils-mingw-w64-i686" \
            "icotool:icoutils"; do
    command -v "${tool%%:*}" >/dev/null || { echo "SKIP: ${tool%%:*} not found (Debian package ${tool#*:})"; exit 77; }
done
/usr/bin/python3 -c 'import pefile' 2>/dev/null || { echo "SKIP: Python's pefile not found (Debian package python3-pefile)"; exit 77; }
check=$src/packaging/windows/check-exe.sh
cd "$scratch" && rm -rf -- ./* || exit 2

# --- fixtures -------------------------------------------------------------------------------
# The hand-off the program makes, in C; a variant with the wide-character call instead.
cat >opens.c <<'EOF'
#include <windows.h>
#include <shellapi.h>
int main(void)
{
    ShellExecuteA(GetDesktopWindow(), "open", "http://lunarcalendar.example", NULL, NULL, SW_SHOWNORMAL);
    return 0;
}
EOF
sed 's/ShellExecuteA(\(.*\)"open", "\(.*\)"/ShellExecuteW(\1L"open", L"\2"/' opens.c >opens-wide.c
# C++ whose run-time, linked the default (shared) way, comes as DLLs next to the program.
cat >opens-cpp.cpp <<'EOF'
#include <windows.h>
#include <shellapi.h>
#include <string>
int main(int argc, char **)
{
    std::string url = "http://lunarcalendar.example";
    url.resize(url.size() + static_cast<std::string::size_type>(argc - 1));
    ShellExecuteA(GetDesktopWindow(), "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return 0;
}
EOF

# A stand-in for Qt's translation, which the program carries as data; a copy changed at its end.
for line in $(seq 1 400); do printf 'translation fixture, line %03d\n' "$line"; done >translation.qm
sed '$ s/line/LINE/' translation.qm >changed-translation.qm
# Stand-ins for the metadata of Qt's static plugins, which carries each one's class name.
printf '%s\n' QWindowsIntegrationPlugin QModernWindowsStylePlugin QICOPlugin >plugins.txt

# Resource scripts: the program's icon, manifest and translation, one without the manifest, one
# whose icon has two images, one with another manifest, one without the translation and one with
# the changed translation.
cp "$manifest" changed.manifest
sed -i 's/asInvoker/highestAvailable/' changed.manifest
icotool -c -o two-images.ico "$src/app/icons/lunar-calendar-16.png" "$src/app/icons/lunar-calendar-32.png"
icon=$src/app/icons/lunar-calendar.ico
data='2 10 "translation.qm"'$'\n''3 10 "plugins.txt"'
printf 'MAINICON ICON "%s"\n%s\n' "$icon" "$data" >no-manifest.rc
printf 'MAINICON ICON "%s"\n1 24 "%s"\n%s\n' "$icon" "$manifest" "$data" >app.rc
printf 'MAINICON ICON "two-images.ico"\n1 24 "%s"\n%s\n' "$manifest" "$data" >two-images.rc
printf 'MAINICON ICON "%s"\n1 24 "changed.manifest"\n%s\n' "$icon" "$data" >changed-manifest.rc
printf 'MAINICON ICON "%s"\n1 24 "%s"\n3 10 "plugins.txt"\n' "$icon" "$manifest" >no-translation.rc
printf 'MAINICON ICON "%s"\n1 24 "%s"\n2 10 "changed-translation.qm"\n3 10 "plugins.txt"\n' "$icon" "$manifest" \
    >changed-translation.rc
printf 'MAINICON ICON "%s"\n1 24 "%s"\n2 10 "translation.qm"\n' "$icon" "$manifest" >no-plugins.rc

build_failed=0
res() { # NAME.rc -> NAME.o
    "$windres" -I . "$1" -O coff -o "${1%.rc}.o" || build_failed=1
}
link() { # OUTPUT COMPILER SOURCE RESOURCE-OBJECT [FLAGS...]
    local output=$1 compiler=$2 source=$3 object=$4
    shift 4
    "$compiler" -Os -o "$output" "$source" ${object:+"$object"} "$@" -lshell32 -luser32 || build_failed=1
}
res app.rc; res no-manifest.rc; res two-images.rc; res changed-manifest.rc; res no-translation.rc
res changed-translation.rc; res no-plugins.rc
link sound.exe "$cc" opens.c app.o -mwindows -static
link console.exe "$cc" opens.c app.o -mconsole -static
link wide.exe "$cc" opens-wide.c app.o -mwindows -static
link shared-runtime.exe "$cxx" opens-cpp.cpp app.o -mwindows
link no-resources.exe "$cc" opens.c "" -mwindows -static
link no-manifest.exe "$cc" opens.c no-manifest.o -mwindows -static
link two-images.exe "$cc" opens.c two-images.o -mwindows -static
link changed-manifest.exe "$cc" opens.c changed-manifest.o -mwindows -static
link no-translation.exe "$cc" opens.c no-translation.o -mwindows -static
link changed-translation.exe "$cc" opens.c changed-translation.o -mwindows -static
link no-plugins.exe "$cc" opens.c no-plugins.o -mwindows -static
printf 'MZ but no program\n' >not-a-program.exe
# The program with Qt's real translation, as the build makes it, for the archive cases below.
qt_translation=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null)/qtbase_ru.qm
if [[ -f $qt_translation ]]; then
    printf 'MAINICON ICON "%s"\n1 24 "%s"\n2 10 "%s"\n3 10 "plugins.txt"\n' "$icon" "$manifest" "$qt_translation" >real.rc
    res real.rc
    link real.exe "$cc" opens.c real.o -mwindows -static
fi
((build_failed == 0)) || { echo "FAIL: the fixture programs did not build"; exit 1; }

# --- cases: fixture | architecture checked | the FAIL lines expected ('' = none) -------------
cases=(
    "sound.exe|i686|"
    "sound.exe|x86_64|not a PE32+ (x86-64) executable: a PE32 (i386) one"
    "console.exe|i686|subsystem 3 (Windows console), not 2 (Windows GUI)"
    "wide.exe|i686|does not import ShellExecuteA from SHELL32.dll"
    "shared-runtime.exe|i686|imports DLLs that do not come with Windows: libgcc_s_dw2-1.dll libstdc++-6.dll"
    "no-resources.exe|i686|no icon MAINICON (RT_GROUP_ICON) among the resources;no manifest (RT_MANIFEST id 1) among the resources;translation.qm is not inside;Qt's plugins are not linked in"
    "no-manifest.exe|i686|no manifest (RT_MANIFEST id 1) among the resources"
    "two-images.exe|i686|icon MAINICON holds [16x16 32, 32x32 32], not [16x16 32, 32x32 32, 48x48 32, 64x64 32, 128x128 32, 256x256 32]"
    "changed-manifest.exe|i686|manifest (RT_MANIFEST id 1) differs from the program's manifest"
    "no-translation.exe|i686|Qt's Russian translation translation.qm is not inside"
    "changed-translation.exe|i686|Qt's Russian translation translation.qm is not inside"
    "no-plugins.exe|i686|Qt's plugins are not linked in: QWindowsIntegrationPlugin QModernWindowsStylePlugin QICOPlugin"
    "not-a-program.exe|i686|not-a-program.exe is not a Windows executable;translation.qm is not inside;Qt's plugins are not linked in"
)

failures=0
for case in "${cases[@]}"; do
    IFS='|' read -r fixture arch expected <<<"$case"
    output=$(bash "$check" --arch "$arch" --manifest "$manifest" --translation translation.qm "$fixture" 2>&1)
    status=$?
    got=$(grep '^FAIL: ' <<<"$output")
    problem=""
    if [[ -z $expected ]]; then
        [[ $status == 0 && -z $got ]] || problem="expected to pass, got status $status"
    else
        IFS=';' read -r -a wanted <<<"$expected"
        [[ $status == 1 ]] || problem="status $status, not 1"
        [[ $(grep -c . <<<"$got") == "${#wanted[@]}" ]] || problem="${problem:+$problem; }not exactly ${#wanted[@]} failed check(s)"
        for want in "${wanted[@]}"; do
            grep -qF -- "$want" <<<"$got" || problem="${problem:+$problem; }no FAIL line with '$want'"
        done
    fi
    if [[ -z $problem ]]; then
        echo "ok: $fixture checked as $arch${expected:+: $expected}"
    else
        echo "FAIL: $fixture checked as $arch: $problem"
        sed 's/^/    | /' <<<"$output"
        failures=$((failures + 1))
    fi
done
# --- the archive that goes out with the program: a static Qt with one module and one bundled ---
# library, a link map that takes both, and archives made with the notices the release tool (packaging/windows/release) derives.
if [[ ! -f $qt_translation ]] || ! command -v zip >/dev/null || ! command -v unzip >/dev/null ||
    ! dpkg -S "$(realpath "$qt_translation")" >/dev/null 2>&1; then
    echo "SKIP (the archive cases): Qt's translation from a Debian package, zip or unzip is missing"
else
    qt=$scratch/qt
    mkdir -p "$qt/lib/cmake/Qt6" "$qt/include/QtCore" "$qt/legal/source" "$qt/legal/attribution/LICENSES" \
        "$qt/legal/attribution/src/3rdparty/zlib"
    echo 'set(PACKAGE_VERSION "6.4.2")' >"$qt/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake"
    echo '#define QT_FEATURE_system_zlib -1' >"$qt/include/QtCore/qconfig.h"
    echo "Debian's source package qt6-base 6.4.2+dfsg-10 (qt6-base_6.4.2+dfsg-10.dsc, sha256 0123)" >"$qt/legal/source.txt"
    for licence in LGPL-3.0-only GPL-3.0-only Qt-GPL-exception-1.0; do
        printf 'The %s fixture text,\nin two lines.\n' "$licence" >"$qt/legal/attribution/LICENSES/$licence.txt"
    done
    printf '%s\n' '{"Id": "zlib", "Name": "Data Compression Library (zlib)", "Version": "1.2.13",' \
        '"License": "zlib License", "LicenseId": "Zlib", "LicenseFile": "LICENSE",' \
        '"Copyright": "(C) 1995-2022 Jean-loup Gailly and Mark Adler"}' \
        >"$qt/legal/attribution/src/3rdparty/zlib/qt_attribution.json"
    printf 'The zlib fixture licence:\nuse it freely.\n' >"$qt/legal/attribution/src/3rdparty/zlib/LICENSE"
    printf '%s\n' \
        '{"container": "libQt6Core.a", "member": "qglobal.cpp.obj", "module": "Core", "sources": [], "licences": ["LicenseRef-Qt-Commercial OR LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only"], "copyrights": ["Copyright (C) 2016 The Qt Company Ltd."]}' \
        '{"container": "libQt6BundledZLIB.a", "member": "deflate.c.obj", "module": "BundledZLIB", "sources": ["src/3rdparty/zlib/src/deflate.c"], "licences": [], "copyrights": []}' \
        >"$qt/legal/objects.jsonl"
    printf '%s\n' 'Archive member included to satisfy reference by file (symbol)' '' \
        "$qt/lib/libQt6Core.a(qglobal.cpp.obj)" \
        '                              CMakeFiles/lunar-calendar.dir/app/main.cpp.obj (qVersion)' \
        "$qt/lib/libQt6BundledZLIB.a(deflate.c.obj)" \
        "                              $qt/lib/libQt6Core.a(qglobal.cpp.obj) (deflate)" '' \
        'Linker script and memory map' '' 'LOAD CMakeFiles/lunar-calendar.dir/app/main.cpp.obj' >link.map
    if ! /usr/bin/python3 "$src/packaging/windows/release" notices --qt "$qt" --map link.map \
            --translation "$qt_translation" --program-licence "$src/LICENSE" --version 1.0.3 --arch i686 \
            >notices.txt 2>notices.log; then
        echo "FAIL: the release tool could not write the notices:"
        cat notices.log
        failures=$((failures + 1))
    fi
    # The notices without zlib's, and without zlib's licence text.
    awk '/^\[zlib\] /{skip=1; next} /^\[/{skip=0} !skip' notices.txt >no-zlib-notice.txt
    grep -vx -e 'The zlib fixture licence:' -e 'use it freely.' notices.txt >no-zlib-licence.txt
    echo 'How to get the sources.' >sources.txt
    cp real.exe other.exe && printf 'another build' >>other.exe
    pack() { # ARCHIVE NOTICES EXE [without-sources]
        rm -rf pack && mkdir -p pack/lunar-calendar-1.0.3
        cp "$3" pack/lunar-calendar-1.0.3/lunar-calendar.exe
        cp "$src/LICENSE" pack/lunar-calendar-1.0.3/LICENSE.txt
        cp "$2" pack/lunar-calendar-1.0.3/THIRD-PARTY-NOTICES.txt
        [[ ${4:-} == without-sources ]] || cp sources.txt pack/lunar-calendar-1.0.3/SOURCES.txt
        rm -f "$1" && (cd pack && zip -qr "../$1" .)
    }
    pack sound.zip notices.txt real.exe
    pack no-notice.zip no-zlib-notice.txt real.exe
    pack no-licence.zip no-zlib-licence.txt real.exe
    pack other-exe.zip notices.txt other.exe
    pack no-sources.zip notices.txt real.exe without-sources
    archive_cases=(
        "sound.zip|"
        "no-notice.zip|Data Compression Library (zlib) (zlib) is linked into the program ($qt/lib/libQt6BundledZLIB.a(deflate.c.obj)) and has no notice"
        "no-licence.zip|the licence text Qt's source: src/3rdparty/zlib/LICENSE of Data Compression Library (zlib) (zlib) is missing"
        "other-exe.zip|the archive's lunar-calendar.exe is not the one checked here"
        "no-sources.zip|the archive lacks SOURCES.txt"
    )
    for case in "${archive_cases[@]}"; do
        IFS='|' read -r archive expected <<<"$case"
        output=$(bash "$check" --arch i686 --manifest "$manifest" --translation "$qt_translation" --archive "$archive" \
                     --map link.map --qt "$qt" real.exe 2>&1)
        status=$?
        got=$(grep '^FAIL: ' <<<"$output")
        if [[ -z $expected && $status == 0 && -z $got ]] ||
            [[ -n $expected && $status == 1 && $(grep -c . <<<"$got") == 1 && $got == *"$expected"* ]]; then
            echo "ok: the archive $archive${expected:+: $expected}"
        else
            echo "FAIL: the archive $archive, expected ${expected:-to pass}, got status $status"
            sed 's/^/    | /' <<<"$output"
            failures=$((failures + 1))
        fi
    done
fi

((failures == 0)) || { echo "$failures case(s) failed"; exit 1; }
