#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# What a Windows screen reader gets of the 64-bit program: its UI Automation, read under Wine 10
# from a process of its own, as Narrator, NVDA and JAWS read it. Debian 12's Wine 8 cannot do this
# (it hangs or aborts in UI Automation), so it runs in the Debian 13 root with Wine 10
# (scripts/debian13-root.sh, made once and kept in its cache folder).
#
#   packaging/windows/test-uia.sh [--exe FILE] [--out DIR] [--site HOST]
#
# --exe   the program as build.sh made it (default: build-windows-x86_64/lunar-calendar.exe); the
#         one that runs is unpacked from the archive beside it, as a user gets it
# --out   where the reader, its output and the logs go (default: uia-test beside the program)
# --site  the web address the program was built with (default: read from build.sh's build tree)
#
# The reader, tests/windows/uia_reader.cpp, is cross-built here with this machine's MinGW-w64
# against the UI Automation client headers of Debian 13's mingw-w64-common, taken from the root on
# Debian 12 (whose headers lack the client interfaces). It starts the program, moves through the
# days with the keyboard, opens the About dialog with keys and writes down what it finds; then
# tests/e2e/windows_uia.py compares that, on this machine, with the tests' expected facts, and names
# each day or component that differs. The last line says how many days were heard. On Debian 13
# itself (in the root, say) Wine 10 and the headers are the machine's own, and no root is entered.
#
# Exits 0 when everything matched, 1 when something did not, 3 with the reason as the last line
# when it cannot run here (no root, no namespaces, no Debian archive to make the root from).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
exe="" out="" site=""
usage() { echo "usage: $0 [--exe FILE] [--out DIR] [--site HOST]" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
    case $1 in
        --exe|--out|--site)
            [[ $# -ge 2 ]] || usage
            declare "${1#--}=$2"; shift 2 ;;
        --exe=*|--out=*|--site=*)
            option=${1%%=*}; declare "${option#--}=${1#*=}"; shift ;;
        *) usage ;;
    esac
done
exe=${exe:-$root/build-windows-x86_64/lunar-calendar.exe}
[[ -f $exe ]] || { echo "FAIL: no program at $exe: build it first with packaging/windows/build.sh"; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
if [[ -z $site ]]; then
    site=$(sed -n 's/^SiteAddress:STRING=//p' "$(dirname "$exe")/cmake/CMakeCache.txt" 2>/dev/null)
    site=${site:-lunarcalendar.example}
fi
out=${out:-$(dirname "$exe")/uia-test}
say() { printf '[uia] %s\n' "$*"; }

bash "$root/scripts/deps.sh" windows-x86_64 uia ||
    { echo "FAIL: could not install the packages of windows-x86_64 and uia (scripts/packages/)"; exit 1; }

# --- Wine 10: this machine's own on Debian 13, else the Debian 13 root's ---------------------------
enter=()
if [[ $(. /etc/os-release && echo "${VERSION_CODENAME:-}") == trixie ]]; then
    bash "$root/scripts/deps.sh" wine ||
        { echo "FAIL: could not install the packages of wine (scripts/packages/wine.txt)"; exit 1; }
    folder=""
else
    if ! why=$(bash "$root/scripts/debian13-root.sh" --check 2>&1); then
        echo "not run here: ${why#\[debian13-root\] }"
        exit 3
    fi
    folder=$(bash "$root/scripts/debian13-root.sh" --prepare)
    status=$?
    if ((status == 3)); then
        echo "not run here: the Debian 13 root could not be made, for the reason above"
        exit 3
    fi
    ((status == 0)) || { echo "FAIL: the Debian 13 root could not be made (scripts/debian13-root.sh)"; exit 1; }
    enter=(bash "$root/scripts/debian13-root.sh" --bind "$out" --)
fi

# --- the reader, against the root's UI Automation headers ----------------------------------------
rm -rf "$out" && mkdir -p "$out/headers"
cp "$folder"/usr/share/mingw-w64/include/uiautomation*.h "$out/headers/" ||
    { echo "FAIL: Debian 13's mingw-w64-common has no uiautomation*.h (in ${folder:-/})"; exit 1; }
werror=()
[[ ${CI:-} == true ]] && werror=(-Werror)
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra "${werror[@]}" -municode -static \
    -isystem "$out/headers" -o "$out/uia_reader.exe" "$root/tests/windows/uia_reader.cpp" \
    -lole32 -loleaut32 -luuid -luser32 ||
    { echo "FAIL: could not build the UI Automation reader (tests/windows/uia_reader.cpp)"; exit 1; }

# --- the program as a user gets it, read in the root ----------------------------------------------
shopt -s nullglob
archives=("$(dirname "$exe")"/lunar-calendar-*-windows-x86_64.zip)
[[ ${#archives[@]} -eq 1 ]] ||
    { echo "FAIL: no single archive lunar-calendar-<version>-windows-x86_64.zip beside $exe"; exit 1; }
unzip -q -d "$out/program" -- "${archives[0]}" || { echo "FAIL: could not unpack ${archives[0]}"; exit 1; }
unpacked=("$out"/program/*/lunar-calendar.exe)
[[ ${#unpacked[@]} -eq 1 ]] || { echo "FAIL: ${archives[0]} holds no single lunar-calendar.exe"; exit 1; }
cp "$here/uia-in-root.sh" "$out/"
say "reading ${unpacked[0]#"$out/"}, unpacked from $(basename "${archives[0]}"), under Wine 10"
# However this script ends, the run ends with it: the death signal reaches timeout, which passes it
# on to debian13-root.sh, which ends every process in the root.
(cd "$out" && setpriv --pdeathsig TERM -- timeout 300 "${enter[@]}" bash "$out/uia-in-root.sh" "${unpacked[0]#"$out/"}")
reading=$?
((reading == 124)) && echo "FAIL: the run under Wine 10 did not finish within 5 minutes"

# --- what it found, against the expected facts ----------------------------------------------------
LUNAR_UIA_OUTPUT=$out/uia.txt LUNAR_SITE=$site PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m pytest "$root/tests/e2e/windows_uia.py" | tee "$out/pytest.log"
compared=${PIPESTATUS[0]}
# The last line: the days heard, and what did not match (pytest -ra's FAILED and ERROR lines).
heard=$(grep -c '::test_a_day_moved_to_is_heard\[day [0-9]*\] PASSED' "$out/pytest.log")
missed=$(sed -n 's/^\(FAILED\|ERROR\) [^:]*::test_a_day_moved_to_is_heard\[\(day [0-9]*\)\].*/\2/p' "$out/pytest.log" |
    paste -sd, | sed 's/,/, /g')
others=$(sed -n 's/^\(FAILED\|ERROR\) [^:]*::\(test_[a-z_]*\)\( - .*\)\?$/\2/p' "$out/pytest.log" |
    grep -vx test_a_day_moved_to_is_heard | sort -u | paste -sd, | sed 's/,/, /g')
echo "$heard of 31 days heard${missed:+ (not $missed)}${others:+; failed: $others}"
((reading == 0 && compared == 0))
