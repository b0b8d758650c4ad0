#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The part of test-uia.sh that runs inside the Wine 10 root (wine10-root.sh), in its run folder at
# /mnt: an X screen of its own (Xvfb), a fresh 64-bit Wine prefix, and the UI Automation reader,
# which starts the program and writes what it finds into /mnt/uia.txt.
#
#   bash /mnt/uia-in-root.sh PROGRAM     PROGRAM: the .exe, relative to /mnt
#
# Exits with the reader's status (124 when it ran out of time); its logs go into /mnt.
set -uo pipefail

program=$1
cd /mnt || exit 1
say() { printf '[uia in the Wine 10 root] %s\n' "$*"; }
export WINEPREFIX=/tmp/prefix WINEDEBUG=-all WINEARCH=win64

# Xvfb writes its display number to the pipe once it takes connections.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/mnt/xvfb.log)
read -r -t 20 number <&3 || { say "Xvfb did not start (xvfb.log)"; exit 1; }
export DISPLAY=:$number

t=$SECONDS
# Without the prompts to install Wine's .NET and HTML engines.
WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i >/mnt/wineboot.log 2>&1
wineserver -w
[[ -d $WINEPREFIX/drive_c/windows ]] || { say "wineboot made no prefix (wineboot.log)"; exit 1; }
say "Wine $(wine --version) prefix made in $((SECONDS - t)) s"

t=$SECONDS
timeout 180 wine /mnt/uia_reader.exe "Z:\\mnt\\${program//\//\\}" 'Z:\mnt\uia.txt' >/mnt/reader.log 2>&1
status=$?
((status == 124)) && say "the reader did not finish within 180 s"
say "the reader ended with status $status after $((SECONDS - t)) s"
wineserver -k 2>/dev/null
exit "$status"
