#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Tests the Windows program as a user would, under Wine on a private X screen
# (tests/e2e/wine_program.py): it starts with its title and client size, a click on a day shows
# that day's advice, "?" opens the About dialog centred and with its title whole, the context menu
# of its history reads in Russian (OCR), a click on the web address reaches the browser through
# ShellExecuteA, Escape leaves the dialog open, OK closes it and the calendar takes input again,
# Alt+F4 closes the dialog and then the program, which ends with status 0. Then the installer of
# the same architecture (tests/e2e/wine_installer.py): installed per user in a fresh prefix of its
# architecture, with its shortcut and its "Apps and features" entry; the program started through
# the shortcut; repaired, replacing an older-labelled package, and uninstalled through its entry
# without a trace.
# The static checks of check-exe.sh come first, of the program and of the archive that goes out
# with it; the program that runs is the one unpacked from that archive, as a user gets it. The
# 64-bit program runs under wine64 in a 64-bit Windows prefix, the 32-bit one under Debian's 32-bit
# Wine (wine32, from its i386 architecture) in a 32-bit Windows prefix, through the same checks.
# Where the kernel cannot execute 32-bit x86 code, the 32-bit program gets the static checks only:
# the test says so, and leaves the run out through the wine32 entry of .ci/exceptions.sh, which
# allows it under CI only on such a kernel. What is missing is installed first:
# scripts/packages/windows-<arch>.txt, then build.txt and wine.txt, and wine32.txt for the 32-bit
# program.
#
#   packaging/windows/test-wine.sh [--arch x86_64|i686] [--exe FILE] [--out DIR] [--site HOST]
#
# --exe   the program as built.sh made it (default: build-windows-<arch>/lunar-calendar.exe); the
#         archive beside it, lunar-calendar-<version>-windows-<arch>.zip, holds the one that runs,
#         and the installer beside it, lunar-calendar-<version>-windows-<arch>.msi, is installed
# --out   where screenshots and logs go (default: wine-test beside the program)
# --site  the web address the program was built with (default: read from build.sh's build tree,
#         else lunarcalendar.example)
# Prints each check (a pytest test) as it passes or fails. Exits 0 when all passed, 1 when one
# failed or was left out where .ci/exceptions.sh does not allow it, 77 when the static checks
# passed and the 32-bit program was not started, as it allows.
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
case $arch in x86_64|i686) ;; *) echo "unsupported architecture: $arch" >&2; exit 2 ;; esac
exe=${exe:-$root/build-windows-$arch/lunar-calendar.exe}
if [[ ! -f $exe ]]; then
    hint=packaging/windows/build.sh
    [[ $arch == i686 ]] && hint+=" --arch i686"
    echo "no program at $exe: build it first with $hint" >&2
    exit 1
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
if [[ -z $site ]]; then
    site=$(sed -n 's/^SiteAddress:STRING=//p' "$(dirname "$exe")/cmake/CMakeCache.txt" 2>/dev/null)
    site=${site:-lunarcalendar.example}
fi
out=${out:-$(dirname "$exe")/wine-test}

need() {
    bash "$root/scripts/deps.sh" "$@" ||
        { echo "FAIL: could not install the packages of $* (scripts/packages/)"; exit 1; }
}

# --- tools and the static checks -------------------------------------------------------------
need "windows-$arch"

shopt -s nullglob
archives=("$(dirname "$exe")"/lunar-calendar-*-windows-"$arch".zip)
if [[ ${#archives[@]} -ne 1 ]]; then
    echo "FAIL: no single archive lunar-calendar-<version>-windows-$arch.zip beside $exe (found ${#archives[@]}):" \
        "build it with packaging/windows/build.sh"
    exit 1
fi
archive=${archives[0]}
msi=${archive%.zip}.msi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$exe")/cmake/CMakeCache.txt" 2>/dev/null)
echo "static checks of $exe and $archive"
bash "$here/check-exe.sh" --arch "$arch" --archive "$archive" "$exe"
static=$?
purposes=(build wine)
if [[ $arch == i686 ]]; then
    # Whether this kernel executes 32-bit x86 programs: the condition of the wine32 exception.
    if bash "$root/.ci/exceptions.sh" holds wine32 >/dev/null; then
        echo "this machine's kernel does not execute 32-bit x86 code (a 32-bit program gives \"Exec format error\")," \
            "so no Wine runs the 32-bit program"
        # Left out only as the wine32 exception allows: always outside CI, under CI only on such a
        # kernel. 77 tells a caller (ci.sh) that it was not run.
        bash "$root/.ci/exceptions.sh" allow wine32 \
            "the 32-bit program is not started under Wine (packaging/windows/test-wine.sh --arch i686)" ||
            exit 1
        ((static == 0)) || exit 1
        exit 77
    fi
    purposes+=(wine32)
fi
need "${purposes[@]}"

# --- the program under Wine, on a private X display (tests/e2e/wine_program.py, with pytest) ---
# Where to click comes from the program's layout probe, built for Linux from the same sources, in a
# tree of its own (this runs on Debian 13, the suite's build/ may be another Debian's).
# The program as a user gets it: unpacked from the archive.
rm -rf "$out/unpacked" && mkdir -p "$out/unpacked"
unzip -q -d "$out/unpacked" -- "$archive" || { echo "FAIL: could not unpack $archive"; exit 1; }
unpacked=("$out"/unpacked/*/lunar-calendar.exe)
[[ ${#unpacked[@]} -eq 1 ]] || { echo "FAIL: $archive holds no single lunar-calendar.exe"; exit 1; }
echo "running ${unpacked[0]}, unpacked from $(basename "$archive")"
build=${LUNAR_PROBE_BUILD:-$root/build-windows-probe}
cmake -S "$root" -B "$build" -G Ninja >/dev/null && cmake --build "$build" --target layout-probe >/dev/null ||
    { echo "FAIL: could not build the layout probe in $build"; exit 1; }
tests=("$root/tests/e2e/wine_program.py" "$root/tests/e2e/wine_installer.py")
[[ -f $msi && -n $version ]] || { echo "FAIL: no installer $msi, or no version in the build tree"; exit 1; }
LUNAR_EXE=${unpacked[0]} LUNAR_PROBE=$build/layout-probe LUNAR_SITE=$site LUNAR_SCRATCH=$out PYTHONDONTWRITEBYTECODE=1 \
    LUNAR_MSI=$msi LUNAR_ZIP=$archive LUNAR_VERSION=$version LUNAR_ARCH=$arch \
    timeout 900 bash "$root/scripts/with-display.sh" /usr/bin/python3 -m pytest "${tests[@]}"
running=$?
[[ $running == 124 ]] && echo "FAIL: the run under Wine did not finish within 15 minutes"
((static == 0 && running == 0))
