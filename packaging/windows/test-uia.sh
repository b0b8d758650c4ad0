#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# What a Windows screen reader gets of the program: its UI Automation, read under Wine 10 from a
# process of its own, as Narrator, NVDA and JAWS read it. Debian 12's Wine 8 cannot do this (it
# hangs or aborts in UI Automation): it runs on Debian 13, where the Windows programs are built
# (the project's Debian 13 root: scripts/debian13-root.sh -- packaging/windows/test-uia.sh).
#
#   packaging/windows/test-uia.sh [--arch x86_64|i686] [--exe FILE] [--out DIR] [--site HOST]
#
# --arch  x86_64 (the default) or i686: the 32-bit program is read by a 32-bit reader under 32-bit
#         Wine (wine32:i386) in a 32-bit Windows prefix, as wine_program.py runs it
# --exe   the program as build.sh made it (default: build-windows-<arch>/lunar-calendar.exe); the
#         one that runs is unpacked from the archive beside it, as a user gets it
# --out   where the reader, its output and the logs go (default: uia-test beside the program)
# --site  the web address the program was built with (default: read from build.sh's build tree)
#
# The reader, tests/windows/uia_reader.cpp, is cross-built here for the program's architecture
# against Debian 13's MinGW-w64 UI Automation client headers. On an X screen of its own (Xvfb) and
# in a fresh Wine prefix, it starts the program, moves through the days with the keyboard, opens the
# About dialog with keys and writes down what it finds; then tests/e2e/windows_uia.py compares that
# with the tests' expected facts, and names each day or component that differs. The last line says
# how many days were heard.
#
# Exits 0 when everything matched, 1 when something did not or could not run.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
arch=x86_64 exe="" out="" site=""
usage() { echo "usage: $0 [--arch x86_64|i686] [--exe FILE] [--out DIR] [--site HOST]" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
    case $1 in
        --arch|--exe|--out|--site)
            [[ $# -ge 2 ]] || usage
            declare "${1#--}=$2"; shift 2 ;;
        --arch=*|--exe=*|--out=*|--site=*)
            option=${1%%=*}; declare "${option#--}=${1#*=}"; shift ;;
        *) usage ;;
    esac
done
case $arch in
    x86_64) loader=/usr/lib/wine/wine64 server=/usr/lib/wine/wineserver64 prefix_arch=win64 wine_list=wine ;;
    i686) loader=/usr/lib/wine/wine server=/usr/lib/wine/wineserver32 prefix_arch=win32 wine_list=wine32 ;;
    *) echo "unsupported architecture: $arch" >&2; exit 2 ;;
esac
hint=packaging/windows/build.sh
[[ $arch == i686 ]] && hint+=" --arch i686"
exe=${exe:-$root/build-windows-$arch/lunar-calendar.exe}
[[ -f $exe ]] || { echo "FAIL: no program at $exe: build it first with $hint"; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
if [[ -z $site ]]; then
    site=$(sed -n 's/^SiteAddress:STRING=//p' "$(dirname "$exe")/cmake/CMakeCache.txt" 2>/dev/null)
    site=${site:-lunarcalendar.example}
fi
out=${out:-$(dirname "$exe")/uia-test}
say() { printf '[uia %s] %s\n' "$arch" "$*"; }

bash "$root/scripts/deps.sh" "windows-$arch" uia wine "$wine_list" ||
    { echo "FAIL: could not install the packages of windows-$arch, uia, wine and $wine_list (scripts/packages/)"; exit 1; }
wine_version=$("$loader" --version 2>/dev/null)
if [[ $wine_version != wine-1[0-9]* ]]; then
    echo "FAIL: UI Automation needs Wine 10 or later, and $loader is ${wine_version:-missing}: run this on Debian 13" \
        "(scripts/debian13-root.sh -- packaging/windows/test-uia.sh)"
    exit 1
fi

# --- the reader ------------------------------------------------------------------------------------
rm -rf "$out" && mkdir -p "$out"
werror=()
[[ ${CI:-} == true ]] && werror=(-Werror)
"$arch-w64-mingw32-g++-posix" -std=c++20 -O2 -Wall -Wextra "${werror[@]}" -municode -static \
    -o "$out/uia_reader.exe" "$root/tests/windows/uia_reader.cpp" -lole32 -loleaut32 -luuid -luser32 ||
    { echo "FAIL: could not build the UI Automation reader (tests/windows/uia_reader.cpp)"; exit 1; }

# --- the program as a user gets it ------------------------------------------------------------------
shopt -s nullglob
archives=("$(dirname "$exe")"/lunar-calendar-*-windows-"$arch".zip)
[[ ${#archives[@]} -eq 1 ]] ||
    { echo "FAIL: no single archive lunar-calendar-<version>-windows-$arch.zip beside $exe"; exit 1; }
unzip -q -d "$out/program" -- "${archives[0]}" || { echo "FAIL: could not unpack ${archives[0]}"; exit 1; }
unpacked=("$out"/program/*/lunar-calendar.exe)
[[ ${#unpacked[@]} -eq 1 ]] || { echo "FAIL: ${archives[0]} holds no single lunar-calendar.exe"; exit 1; }

# --- read on an X screen of its own, in a fresh prefix ----------------------------------------------
# However this script ends, the X server, Wine's server and the reader end with it.
export WINEPREFIX=$out/prefix WINEDEBUG=-all WINEARCH=$prefix_arch
xvfb=""
finish() {
    "$server" -k 2>/dev/null
    [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null
}
trap finish EXIT
# Xvfb writes its display number to the pipe once it takes connections.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>"$out/xvfb.log")
xvfb=$!
read -r -t 20 number <&3 || { echo "FAIL: Xvfb did not start ($out/xvfb.log)"; exit 1; }
export DISPLAY=:$number

t=$SECONDS
# Without the prompts to install Wine's .NET and HTML engines.
WINEDLLOVERRIDES="mscoree,mshtml=" "$loader" wineboot -i >"$out/wineboot.log" 2>&1
"$server" -w
[[ -d $WINEPREFIX/drive_c/windows ]] || { echo "FAIL: wineboot made no prefix ($out/wineboot.log)"; exit 1; }
say "reading ${unpacked[0]#"$out/"}, unpacked from $(basename "${archives[0]}"), under $wine_version" \
    "in a $prefix_arch prefix (made in $((SECONDS - t)) s)"
t=$SECONDS
timeout 180 "$loader" "$out/uia_reader.exe" "$("$loader" winepath -w "${unpacked[0]}" 2>/dev/null)" \
    "$("$loader" winepath -w "$out/uia.txt" 2>/dev/null)" >"$out/reader.log" 2>&1
reading=$?
((reading == 124)) && echo "FAIL: the reader did not finish within 180 s"
say "the reader ended with status $reading after $((SECONDS - t)) s"
"$server" -k 2>/dev/null

# --- what it found, against the expected facts ----------------------------------------------------
LUNAR_UIA_OUTPUT=$out/uia.txt LUNAR_SITE=$site PYTHONDONTWRITEBYTECODE=1 \
    timeout 300 /usr/bin/python3 -m pytest "$root/tests/e2e/windows_uia.py" | tee "$out/pytest.log"
compared=${PIPESTATUS[0]}
# The last line: the days heard, and what did not match (pytest -ra's FAILED and ERROR lines).
heard=$(grep -c '::test_a_day_moved_to_is_heard\[day [0-9]*\] PASSED' "$out/pytest.log")
missed=$(sed -n 's/^\(FAILED\|ERROR\) [^:]*::test_a_day_moved_to_is_heard\[\(day [0-9]*\)\].*/\2/p' "$out/pytest.log" |
    paste -sd, | sed 's/,/, /g')
others=$(sed -n 's/^\(FAILED\|ERROR\) [^:]*::\(test_[a-z_]*\)\( - .*\)\?$/\2/p' "$out/pytest.log" |
    grep -vx test_a_day_moved_to_is_heard | sort -u | paste -sd, | sed 's/,/, /g')
echo "$heard of 31 days heard${missed:+ (not $missed)}${others:+; failed: $others}"
((reading == 0 && compared == 0))
