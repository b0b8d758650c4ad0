#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Installs the Debian packages that the named purposes need and that are not installed yet.
# Each purpose has its list in scripts/packages/<purpose>.txt.
#
#   scripts/deps.sh PURPOSE...               installs what is missing (through sudo when not root)
#   scripts/deps.sh --check PURPOSE...       installs nothing: prints the missing packages, one a
#                                            line, and exits 3 if there are any, 0 if there are none
#   scripts/deps.sh --no-install PURPOSE...  installs nothing: says which packages are missing and
#   LUNAR_NO_INSTALL=1 scripts/deps.sh ...   exits 0, so that the script that called it goes on
#   scripts/deps.sh --names SUITE PURPOSE... installs nothing: prints the packages the lists name
#                                            on the Debian SUITE (trixie, bookworm), one a line
#
# LUNAR_NO_INSTALL=1 reaches every script that calls this one (run.sh, test.sh, the packaging
# scripts), so `LUNAR_NO_INSTALL=1 ./scripts/test.sh` builds and tests with what is there: for
# users without sudo, and for machines that are not Debian. Without dpkg-query (not Debian) it
# cannot tell what is installed: it says so, names the lists, and goes on without installing.
#
#   build           compiling the program
#   preview         drawing the window on a virtual X screen without a display (scripts/run.sh)
#   test            the whole test suite, beyond build (scripts/test.sh)
#   bench           the start-up benchmark and profile, beyond build (and preview for bench/run.sh)
#   package         the Debian package, beyond build (packaging/build-deb.sh)
#   windows-x86_64  the Windows program and its static Qt (packaging/windows/build.sh)
#   windows-i686    the same for 32-bit Windows
#   wine            running the 64-bit Windows program under Wine (packaging/windows/test-wine.sh)
#   wine32          the same for the 32-bit program, beyond wine: 32-bit Wine from Debian's i386
#   debian13-root   making the Debian 13 root of CI and test-uia.sh (scripts/debian13-root.sh)
#   uia             the UI Automation test, beyond windows-x86_64 (packaging/windows/test-uia.sh)
#
# A package may be named with its architecture (wine32:i386). When one is of an architecture dpkg
# does not install yet, deps.sh adds it (dpkg --add-architecture), says so, and installs from it.
# A name that one Debian only has is written with its suite, NAME@SUITE: where a package was
# renamed, the list names both, "libfoo1@bookworm libfoo1t64@trixie". The machine's own suite is
# VERSION_CODENAME in /etc/os-release.
#
# Exits 2 on an unknown purpose or option.
set -euo pipefail
lists=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/packages

known() { (cd "$lists" && ls -- *.txt | sed 's/\.txt$//' | tr '\n' ' ' | sed 's/ $//'); }
usage() {
    echo "usage: scripts/deps.sh [--check|--no-install|--names SUITE] PURPOSE... (PURPOSE: $(known))" >&2
    exit "${1:-2}"
}

check=0
no_install=0
names=0
[[ -n ${LUNAR_NO_INSTALL:-} && ${LUNAR_NO_INSTALL:-} != 0 ]] && no_install=1
suite=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}") || suite=""
purposes=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --check) check=1 ;;
        --no-install) no_install=1 ;;
        --names)
            [[ $# -ge 2 && $2 =~ ^[a-z]+$ ]] || { echo "deps.sh: --names takes a Debian suite (trixie)" >&2; usage; }
            names=1 suite=$2
            shift ;;
        -h|--help) usage 0 ;;
        -*) echo "deps.sh: unknown option $1" >&2; usage ;;
        *) purposes+=("$1") ;;
    esac
    shift
done
[[ ${#purposes[@]} -gt 0 ]] || usage

files=()
for purpose in "${purposes[@]}"; do
    if [[ ! $purpose =~ ^[a-z0-9_-]+$ || ! -f $lists/$purpose.txt ]]; then
        echo "deps.sh: unknown purpose '$purpose'; the purposes are: $(known)" >&2
        exit 2
    fi
    files+=("$lists/$purpose.txt")
done

# Every package named in the lists for this suite, once, in the order of the lists; '#' starts a
# comment. Without a suite (not Debian), the names of every suite are kept as they are written.
mapfile -t wanted < <(awk -v suite="$suite" '{
    sub(/#.*/, "")
    for (i = 1; i <= NF; i++) {
        name = $i
        if (suite != "" && name ~ /@/) { if (substr(name, index(name, "@") + 1) != suite) continue; sub(/@.*/, "", name) }
        if (!seen[name]++) print name
    }
}' "${files[@]}")
if [[ $names == 1 ]]; then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

if ! command -v dpkg-query >/dev/null; then
    echo "deps.sh: this is not a Debian system (no dpkg-query), so nothing is checked or installed." >&2
    echo "deps.sh: install the equivalents of these Debian packages yourself: ${wanted[*]}" >&2
    echo "deps.sh: (listed in scripts/packages/: ${purposes[*]/%/.txt}); going on" >&2
    exit 0
fi
# One dpkg-query for all of them; it says nothing on stdout of a package it has never seen. Each
# installed package is written with its architecture, and without it too where that is the
# machine's own or "all", as the lists name those.
native=$(dpkg --print-architecture)
installed=" $(dpkg-query -W -f='${Package} ${Architecture} ${Status}\n' -- "${wanted[@]}" 2>/dev/null |
    awk -v native="$native" '$3 == "install" && $4 == "ok" && $5 == "installed" {
        printf "%s:%s ", $1, $2; if ($2 == native || $2 == "all") printf "%s ", $1 }' || true)"
missing=()
for package in "${wanted[@]}"; do
    [[ $installed == *" $package "* ]] || missing+=("$package")
done

if [[ $check == 1 ]]; then
    [[ ${#missing[@]} -eq 0 ]] && exit 0
    printf '%s\n' "${missing[@]}"
    exit 3
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0
if [[ $no_install == 1 ]]; then
    echo "deps.sh: missing, not installed (LUNAR_NO_INSTALL or --no-install): ${missing[*]}; going on" >&2
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
# Through env, as sudo clears the environment; the lock timeout waits for another apt/dpkg run on
# the machine rather than failing on its lock.
apt_get=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
# A package of an architecture dpkg does not install yet (wine32:i386) needs it added first.
architectures=" $native $(dpkg --print-foreign-architectures | tr '\n' ' ')"
for package in "${missing[@]}"; do
    architecture=${package##*:}
    [[ $package == *:* && $architectures != *" $architecture "* ]] || continue
    echo "deps.sh: adding the $architecture architecture to dpkg (dpkg --add-architecture), for $package"
    "${sudo[@]}" dpkg --add-architecture "$architecture"
    architectures+="$architecture "
done
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
