#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Runs a command inside a private X server (Xvfb, 1280x1024) with a small window manager and a
# D-Bus session, then tears them down: with-display.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

for tool in Xvfb openbox dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "with-display: $tool is missing; scripts/deps.sh preview installs it" >&2; exit 1; }
done

scratch=$(mktemp -d)
cleanup() {
    [[ -n ${wm_pid:-} ]] && kill "$wm_pid" 2>/dev/null || true
    [[ -n ${x_pid:-} ]] && kill "$x_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb writes its display number to the descriptor once it takes connections. A start can fail
# when another server takes the same number at that moment: it is tried again.
start_xvfb() {
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${SCREEN_SIZE:-1280x1024x24}" -nolisten tcp -noreset \
        >"$scratch/xvfb.log" 2>&1 &
    x_pid=$!
    display=""
    for _ in $(seq 200); do
        if read -r -t 0.1 -u "$fd" display && [[ -n $display ]]; then return 0; fi
        kill -0 "$x_pid" 2>/dev/null || return 1
    done
    return 1
}
for attempt in 1 2 3; do
    start_xvfb && break
    kill "$x_pid" 2>/dev/null || true
    exec {fd}>&-
done
[[ -n $display ]] || { echo "with-display: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
exec {fd}>&-
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

# The tests need the window manager (frames, focus, Alt+F4), so a display without it is no display
# for them. It is up once it runs its start-up command, not when it names its check window on the
# root window: openbox does that early, and a window mapped in the time between (measured: up to a
# third of a second with several displays starting at once) waits unmanaged and unseen until some
# later event reaches the window manager, which under a test may never come.
if [[ ${NO_WINDOW_MANAGER:-0} != 1 ]]; then
    openbox --config-file "$here/openbox-rc.xml" --startup "touch '$scratch/wm-up'" >"$scratch/openbox.log" 2>&1 &
    wm_pid=$!
    wm_up=0 deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        if [[ -e $scratch/wm-up ]]; then wm_up=1; break; fi
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.02
    done
    if [[ $wm_up != 1 ]]; then
        kill -0 "$wm_pid" 2>/dev/null && how="did not come up within 10 s" || how="ended before it came up"
        echo "with-display: the window manager openbox $how on display $DISPLAY; its output:" >&2
        cat "$scratch/openbox.log" >&2
        exit 1
    fi
fi

export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
