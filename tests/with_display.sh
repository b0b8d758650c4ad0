#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# scripts/with-display.sh under a window manager slow to start: the command begins only once the
# window manager has started, so that the calendar's window, mapped at once, is on the screen at
# once. Openbox names its check window on the root window early in its start and manages windows
# only at its end; a window mapped in between is left unmapped until some later event reaches the
# window manager (with several displays starting at once that took up to a third of a second, and
# the calendar's window stayed away for good). Here the real openbox is made slow to start: its
# configuration, which it reads in that time, reaches it through a pipe 3 s late.
#
#   bash tests/with_display.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -uo pipefail
src=$1 build=$2 scratch=$3

for tool in Xvfb openbox dbus-run-session xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not found (scripts/deps.sh test installs it)"; exit 77; }
done
title=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["title"])' "$src/tests/calendar_facts.json")

rm -rf "$scratch"
mkdir -p "$scratch/slow"
mkfifo "$scratch/rc.xml"
cat >"$scratch/slow/openbox" <<EOF
#!/usr/bin/env bash
# The real openbox, reading its configuration from the pipe.
args=()
while ((\$#)); do
    if [[ \$1 == --config-file ]]; then args+=(--config-file '$scratch/rc.xml'); shift 2; else args+=("\$1"); shift; fi
done
exec $(command -v openbox) "\${args[@]}"
EOF
chmod +x "$scratch/slow/openbox"
# The writer waits for the window manager to open the pipe, but not for one that has gone.
(sleep 3; timeout 10 cp "$src/scripts/openbox-rc.xml" "$scratch/rc.xml") &
feeder=$!

# Under the display: the calendar is started, and its window must be on the screen within 2 s
# (it takes well under a second).
cat >"$scratch/check.sh" <<'EOF'
program=$1 title=$2
QT_QPA_PLATFORM=xcb "$program" &
pid=$!
status=0
if ! timeout 2 xdotool search --sync --onlyvisible --name "^$title\$" >/dev/null; then
    shown=$(for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do printf " '%s'" "$(xdotool getwindowname "$window")"; done)
    echo "FAIL: the calendar's window was not on the screen 2 s after it started, under a window manager slow to start; the visible windows:${shown:- none}"
    status=1
fi
kill "$pid"
wait "$pid" 2>/dev/null
exit "$status"
EOF

PATH=$scratch/slow:$PATH bash "$src/scripts/with-display.sh" bash "$scratch/check.sh" "$build/lunar-calendar" "$title"
status=$?
wait "$feeder"
((status == 0)) && echo "PASS: the calendar's window was on the screen at once, under a window manager slow to start"
exit "$status"
