#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Runs a command as the only client of a private headless weston compositor and returns its
# status: the Wayland test, tests/e2e/wayland_program.py (the real program, followed through its
# protocol log).
#
#   bash tests/wayland_run.sh SCRATCH_DIR COMMAND [ARGS...]
#
# The compositor gets its own XDG_RUNTIME_DIR (mode 700) and socket, so it disturbs no other
# session, and writes its log to SCRATCH_DIR/weston.log; DISPLAY is removed from the command's
# environment, so that Qt cannot fall back to X11.
# Exits 77 (skipped) when weston or Qt's Wayland platform plugin (qt6-wayland) is missing.
set -uo pipefail

if (($# < 2)); then
    echo "usage: $0 SCRATCH_DIR COMMAND [ARGS...]" >&2
    exit 2
fi
scratch=$1
shift

command -v weston >/dev/null || { echo "SKIP: weston not found (install the Debian package weston)"; exit 77; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null)
if [[ -n $plugins && ! -e $plugins/platforms/libqwayland-generic.so ]]; then
    echo "SKIP: Qt's Wayland platform plugin is missing (install the Debian package qt6-wayland)"
    exit 77
fi

rm -rf -- "$scratch"
mkdir -p -- "$scratch"
# A short path: Wayland socket paths must fit in 108 bytes.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/lunar-wayland.XXXXXX") || exit 1
chmod 700 "$runtime"
socket=wayland-lunar-$$
weston_pid=""
cleanup() {
    if [[ -n $weston_pid ]]; then
        kill "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
    rm -rf -- "$runtime"
}
trap cleanup EXIT

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --no-config \
    --idle-time=0 --width=1280 --height=1024 --log="$scratch/weston.log" >/dev/null 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [[ -S $runtime/$socket ]] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -S $runtime/$socket ]]; then
    echo "FAIL: weston did not open its socket; its log:"
    cat "$scratch/weston.log"
    exit 1
fi

# In the sanitizer build: Mesa's EGL, which Qt's Wayland plugin loads, unloads its driver at exit,
# and LeakSanitizer's quick stack of what the driver keeps ends there; the full stack names
# libEGL_mesa, which tests/lsan.supp suppresses.
if [[ -n ${ASAN_OPTIONS:-} ]]; then
    export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
fi
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$@"
