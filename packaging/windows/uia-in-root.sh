#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The part of test-uia.sh that runs under Wine 10, on Debian 13 (in scripts/debian13-root.sh's root
# where the machine is older), from its run folder, the one it lies in: an X screen of its own
# (Xvfb), a fresh 64-bit Wine prefix, and the UI Automation reader, which starts the program and
# writes what it finds into uia.txt there.
#
#   bash RUN/uia-in-root.sh PROGRAM     PROGRAM: the .exe, relative to RUN
#
# Exits with the reader's status (124 when it ran out of time); its logs go into RUN.
set -uo pipefail

program=$1
run=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$run" || exit 1
say() { printf '[uia under Wine 10] %s\n' "$*"; }
prefix=$(mktemp -d) x=""
trap '[[ -z $x ]] || kill "$x" 2>/dev/null; rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix/prefix WINEDEBUG=-all WINEARCH=win64
# A Windows path of a file here: Wine's Z: drive is the root folder.
windows() { local path=$run/$1; echo "Z:${path//\//\\}"; }

# Xvfb writes its display number to the pipe once it takes connections.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>"$run/xvfb.log")
x=$!
read -r -t 20 number <&3 || { say "Xvfb did not start (xvfb.log)"; exit 1; }
export DISPLAY=:$number

t=$SECONDS
# Without the prompts to install Wine's .NET and HTML engines.
WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i >"$run/wineboot.log" 2>&1
wineserver -w
[[ -d $WINEPREFIX/drive_c/windows ]] || { say "wineboot made no prefix (wineboot.log)"; exit 1; }
say "Wine $(wine --version) prefix made in $((SECONDS - t)) s"

t=$SECONDS
timeout 180 wine "$(windows uia_reader.exe)" "$(windows "$program")" "$(windows uia.txt)" >"$run/reader.log" 2>&1
status=$?
((status == 124)) && say "the reader did not finish within 180 s"
say "the reader ended with status $status after $((SECONDS - t)) s"
wineserver -k 2>/dev/null
exit "$status"
