#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# How long the calendar takes to show its window when the desktop's session bus takes connections
# and never answers, next to a healthy bus: the time from fork+exec to the first frame on the
# screen (bench/firstframe.cpp), in the desktop set-ups qt and gnome (scripts/desktop-setup.sh), on
# an idle machine and with every core busy (stress-ng). Prints a Markdown table of medians and
# ranges in milliseconds.
#
#   bash bench/frozen_bus.sh                                  # 11 runs of each, the Release build
#   RUNS=21 bash bench/frozen_bus.sh
#   PROGRAM=build-asan/lunar-calendar bash bench/frozen_bus.sh  # another build: the sanitizer one
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
runs=${RUNS:-11}

if [[ -z ${BENCH_INSIDE:-} ]]; then
    bash "$root/scripts/deps.sh" build preview bench test
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUNAR_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target lunar-calendar firstframe >/dev/null
    BENCH_INSIDE=1 BENCH_BUILD_DIR="$build" exec bash "$root/scripts/with-display.sh" bash "$0" "$@"
fi

program=$(realpath "${PROGRAM:-$build/lunar-calendar}")
watch=$build/bench/firstframe
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A frozen bus: a socket that takes every connection and never says a word.
python3 -c '
import socket, sys
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(sys.argv[1])
listener.listen(64)
taken = []
while True:
    taken.append(listener.accept()[0])
' "$work/frozen" &
pids+=("$!")
for _ in $(seq 50); do [[ -S $work/frozen ]] && break; sleep 0.1; done
frozen=unix:path=$work/frozen
healthy=$DBUS_SESSION_BUS_ADDRESS

# row SETUP BUS-LABEL ADDRESS LOAD-LABEL: RUNS starts of the calendar, one table row.
row() {
    local out=$work/$1.$2.$4.txt
    "$watch" -- "$program" >/dev/null 2>&1 || true # a warm-up start, not counted
    for ((i = 0; i < runs; i++)); do
        DBUS_SESSION_BUS_ADDRESS=$3 ASAN_OPTIONS=detect_leaks=0 \
            bash "$root/scripts/desktop-setup.sh" "$1" "$watch" -- "$program" >>"$out" 2>/dev/null
    done
    sed -n 's/.*\bstartup_ms=\([0-9.]*\).*/\1/p' "$out" | sort -g |
        awk -v setup="$1" -v bus="$2" -v load="$4" '{ v[NR] = $1 } END {
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "| %s | %s | %s | %d | %.0f | %.0f–%.0f |\n", setup, bus, load, NR, m, v[1], v[NR] }'
}

measure() { # LOAD-LABEL
    for setup in qt gnome; do
        row "$setup" healthy "$healthy" "$1"
        row "$setup" frozen "$frozen" "$1"
    done
}

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores; Debian $(cat /etc/debian_version);" \
    "Qt $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown); Xvfb with openbox;" \
    "load average before: $(cut -d ' ' -f 1-3 /proc/loadavg). Program: ${PROGRAM:-the Release build}."
echo
echo "| set-up | session bus | load | runs | exec to first frame, ms (median) | range |"
echo "| --- | --- | --- | --- | --- | --- |"
measure idle
stress-ng --cpu "$(nproc)" --timeout 1h >/dev/null 2>&1 &
pids+=("$!")
sleep 2
measure "all $(nproc) cores busy"
