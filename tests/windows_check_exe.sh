#!/usr/bin/env bash
# The static check of the Windows program (packaging/windows/check-exe.sh) tried on small
# fixture programs built with the 32-bit MinGW compiler: a sound one passes, and each fault the
# check exists for is reported, and only that fault.
#
#   bash tests/windows_check_exe.sh <source-dir> <manifest> <scratch-dir>
#
# <manifest> is the application manifest the build generates.
#
# Exits 1 if a case went wrong, 77 (skipped) when the MinGW compiler or icoutils are missing.
set -uo pipefail

(($# == 3)) || { echo "usage: $0 <source-dir> <manifest> <scratch-dir>" >&2; exit 2; }
src=$(cd -- "$1" && pwd) || exit 2
manifest=$(realpath -- "$2") || exit 2
mkdir -p -- "$3" && scratch=$(cd -- "$3" && pwd) || exit 2

cc=i686-w64-mingw32-gcc
cxx=i686-w64-mingw32-g++
windres=i686-w64-mingw32-windres
for tool in "$cc:gcc-mingw-w64-i686" "$cxx:g++-mingw-w64-i686" "$windres:binutils-mingw-w64-i686" \
            "icotool:icoutils" "wrestool:icoutils"; do
    command -v "${tool%%:*}" >/dev/null || { echo "SKIP: ${tool%%:*} not found (Debian package ${tool#*:})"; exit 77; }
done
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

# Resource scripts: the program's icon, manifest and translation, one without the manifest, one
# whose icon has two images, one with another manifest, one without the translation and one with
# the changed translation.
cp "$manifest" changed.manifest
sed -i 's/asInvoker/highestAvailable/' changed.manifest
icotool -c -o two-images.ico "$src/app/icons/lunar-calendar-16.png" "$src/app/icons/lunar-calendar-32.png"
icon=$src/app/icons/lunar-calendar.ico
data='2 10 "translation.qm"'
printf 'MAINICON ICON "%s"\n%s\n' "$icon" "$data" >no-manifest.rc
printf 'MAINICON ICON "%s"\n1 24 "%s"\n%s\n' "$icon" "$manifest" "$data" >app.rc
printf 'MAINICON ICON "two-images.ico"\n1 24 "%s"\n%s\n' "$manifest" "$data" >two-images.rc
printf 'MAINICON ICON "%s"\n1 24 "changed.manifest"\n%s\n' "$icon" "$data" >changed-manifest.rc
printf 'MAINICON ICON "%s"\n1 24 "%s"\n' "$icon" "$manifest" >no-translation.rc
printf 'MAINICON ICON "%s"\n1 24 "%s"\n2 10 "changed-translation.qm"\n' "$icon" "$manifest" >changed-translation.rc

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
res changed-translation.rc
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
printf 'MZ but no program\n' >not-a-program.exe
((build_failed == 0)) || { echo "FAIL: the fixture programs did not build"; exit 1; }

# --- cases: fixture | architecture checked | the FAIL lines expected ('' = none) -------------
cases=(
    "sound.exe|i686|"
    "sound.exe|x86_64|not a PE32+ (x86-64) executable: file format pei-i386"
    "console.exe|i686|subsystem 00000003, not 00000002 (Windows GUI)"
    "wide.exe|i686|does not import ShellExecuteA from SHELL32.dll"
    "shared-runtime.exe|i686|imports DLLs that do not come with Windows: libgcc_s_dw2-1.dll libstdc++-6.dll"
    "no-resources.exe|i686|no icon MAINICON (RT_GROUP_ICON) among the resources;no manifest (RT_MANIFEST id 1) among the resources;translation.qm is not inside"
    "no-manifest.exe|i686|no manifest (RT_MANIFEST id 1) among the resources"
    "two-images.exe|i686|icon MAINICON holds [16x16 32, 32x32 32], not six 32-bit images"
    "changed-manifest.exe|i686|manifest (RT_MANIFEST id 1) differs from the program's manifest"
    "no-translation.exe|i686|Qt's Russian translation translation.qm is not inside"
    "changed-translation.exe|i686|Qt's Russian translation translation.qm is not inside"
    "not-a-program.exe|i686|is not a Windows executable that objdump can read;no icon MAINICON;no manifest;translation.qm is not inside"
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
((failures == 0)) || { echo "$failures case(s) failed"; exit 1; }
