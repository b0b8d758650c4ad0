#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Start-up time, memory, click-to-paint time and executable size of lunar-calendar next to a bare
# Qt Widgets window (bench/bare_window.cpp), the floor of the toolkit. Builds both in Release in
# a folder of its own, runs them alternately on a private X display and prints a Markdown table of
# medians and ratios.
#
#   bash bench/run.sh            # 15 runs of each program
#   RUNS=31 bash bench/run.sh    # more runs
#   BENCH_BUILD_DIR=... bash bench/run.sh
#
# How it measures (bench/firstframe.cpp): the time from fork+exec to the first X Damage report on
# the program's own top-level window (found by _NET_WM_PID), i.e. the first frame that reaches the
# X server; VmRSS/RssAnon/Pss from /proc half a second after that; for the calendar, the time from
# an XTEST click on row 5 of the day list to the first damage of the description label.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
runs=${RUNS:-15}

if [[ -z ${BENCH_INSIDE:-} ]]; then
    (( runs >= 11 )) || { echo "bench: RUNS must be at least 11" >&2; exit 2; }
    bash "$root/scripts/deps.sh" build preview bench
    # Only the benchmark's targets are built, the layout probe among them; no test.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUNAR_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target lunar-calendar bare-window layout-probe firstframe
    BENCH_INSIDE=1 BENCH_BUILD_DIR="$build" exec bash "$root/scripts/with-display.sh" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$build/lunar-calendar
bare=$build/bench/bare-window
watch=$build/bench/firstframe

# Where row 5 and the description label are, as the program lays them out on this very display.
probe=$("$build/layout-probe")
row5=$(awk '$1 == "FrmMain.ListBoxLeft[5]" { printf "%d,%d", $2 + $4 / 2, $3 + $5 / 2 }' <<<"$probe")
label=$(awk '$1 == "FrmMain.LblContent" { printf "%d,%d,%d,%d", $2, $3, $4, $5 }' <<<"$probe")
[[ -n $row5 && -n $label ]] || { echo "bench: layout probe said: $probe" >&2; exit 1; }

measure_program() {
    "$watch" --watch "$label" --click "$row5" -- "$program" >>"$work/program.txt"
}
measure_bare() {
    "$watch" -- "$bare" >>"$work/bare.txt"
}
# One warm-up run each (the first start reads the libraries from disk), not counted.
"$watch" -- "$program" >/dev/null
"$watch" -- "$bare" >/dev/null
# Alternating, in the order ABBA, so that a drift of the machine falls on both alike.
for (( i = 0; i < runs; i++ )); do
    if (( i % 2 == 0 )); then measure_program; measure_bare; else measure_bare; measure_program; fi
done

# median FILE KEY [FACTOR]: median of the values of KEY= over the lines of FILE, divided by FACTOR.
median() {
    sed -n "s/.*\b$2=\([-0-9.]*\).*/\1/p" "$1" | sort -g |
        awk -v f="${3:-1}" '{ v[NR] = $1 } END { if (NR == 0) { print "n/a"; exit }
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / f }'
}
range() {
    sed -n "s/.*\b$2=\([-0-9.]*\).*/\1/p" "$1" | sort -g |
        awk -v f="${3:-1}" '{ v[NR] = $1 } END { printf "%.1f–%.1f", v[1] / f, v[NR] / f }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

stripped_size() {
    strip -o "$work/stripped" "$1"
    stat -c %s "$work/stripped"
}
size_program=$(stripped_size "$program")
size_bare=$(stripped_size "$bare")

start_p=$(median "$work/program.txt" startup_ms); start_b=$(median "$work/bare.txt" startup_ms)
rss_p=$(median "$work/program.txt" rss_kb 1024); rss_b=$(median "$work/bare.txt" rss_kb 1024)
anon_p=$(median "$work/program.txt" anon_kb 1024); anon_b=$(median "$work/bare.txt" anon_kb 1024)
pss_p=$(median "$work/program.txt" pss_kb 1024); pss_b=$(median "$work/bare.txt" pss_kb 1024)
click_p=$(median "$work/program.txt" click_ms)

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
qt=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)
cat <<EOF
Machine: ${cpu:-unknown CPU}, $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GiB; Debian $(cat /etc/debian_version); Qt $qt; Xvfb 1280x1024x24 with openbox.
Release builds, $runs runs of each program, alternating; medians (min–max).

| measure | lunar-calendar | bare Qt window | ratio |
| --- | --- | --- | --- |
| exec to first frame on screen, ms | $start_p ($(range "$work/program.txt" startup_ms)) | $start_b ($(range "$work/bare.txt" startup_ms)) | $(ratio "$start_p" "$start_b") |
| resident memory when shown (VmRSS), MiB | $rss_p ($(range "$work/program.txt" rss_kb 1024)) | $rss_b ($(range "$work/bare.txt" rss_kb 1024)) | $(ratio "$rss_p" "$rss_b") |
| of it anonymous (heap, stacks; RssAnon), MiB | $anon_p | $anon_b | $(ratio "$anon_p" "$anon_b") |
| proportional set size (Pss), MiB | $pss_p | $pss_b | $(ratio "$pss_p" "$pss_b") |
| click on day 5 to its text painted, ms | $click_p ($(range "$work/program.txt" click_ms)) | – | – |
| stripped executable, bytes | $size_program | $size_bare | $(ratio "$size_program" "$size_bare") |
EOF
