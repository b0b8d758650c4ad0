#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Start-up profile: instruction counts (valgrind --tool=callgrind) of lunar-calendar and of the
# bare Qt window, each run on the offscreen platform until it has shown its window and gone idle,
# then stopped. Prints both totals and the functions whose inclusive counts differ most, i.e.
# what the calendar's start-up does that the bare window does not.
#
#   bash bench/profile.sh [SECONDS]     # default: stop each program after 25 s under valgrind
#
# Uses the Release build of bench/run.sh (BENCH_BUILD_DIR, default build-bench/). The profiles
# stay in that folder (callgrind.*.out) for callgrind_annotate or KCachegrind.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
seconds=${1:-25}

bash "$root/scripts/deps.sh" build bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUNAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target lunar-calendar bare-window >/dev/null

profile() { # NAME PROGRAM
    # SIGTERM ends the idle program; callgrind still writes its profile.
    QT_QPA_PLATFORM=offscreen timeout -s TERM "$seconds" \
        valgrind --tool=callgrind --callgrind-out-file="$build/callgrind.$1.out" "$2" >/dev/null 2>&1 || true
    # Inclusive counts by function, and self counts by library.
    callgrind_annotate --inclusive=yes --threshold=100 "$build/callgrind.$1.out" 2>/dev/null |
        sed -n 's/^ *\([0-9,]*\) ([ 0-9.]*%)  \(.*\)$/\1\t\2/p' | tr -d ',' | sed 's/ \[[^]]*\]$//' |
        awk -F'\t' '$2 !~ /^\?\?\?:0x/ { sum[$2] += $1 } END { for (f in sum) print f "\t" sum[f] }' |
        LC_ALL=C sort >"$build/callgrind.$1.inclusive"
    callgrind_annotate --inclusive=no --threshold=100 "$build/callgrind.$1.out" 2>/dev/null |
        sed -n 's/^ *\([0-9,]*\) ([ 0-9.]*%)  .*\[\(.*\)\]$/\1\t\2/p' | tr -d ',' |
        awk -F'\t' '{ n = split($2, part, "/"); sum[part[n]] += $1 } END { for (l in sum) print l "\t" sum[l] }' |
        LC_ALL=C sort >"$build/callgrind.$1.libraries"
}
profile program "$build/lunar-calendar"
profile bare "$build/bench/bare-window"

total() { grep -P '^PROGRAM TOTALS\t' "$build/callgrind.$1.inclusive" | cut -f2; }
program_total=$(total program)
bare_total=$(total bare)
echo "Instructions from exec until idle, offscreen platform (callgrind):"
printf '  lunar-calendar %15d\n  bare window    %15d\n  difference     %15d (%s)\n' "$program_total" "$bare_total" \
    $((program_total - bare_total)) "$(awk -v a="$program_total" -v b="$bare_total" 'BEGIN { printf "%+.0f %%", (a - b) * 100 / b }')"

echo
echo "Self instructions by library (calendar minus bare window):"
LC_ALL=C join -t $'\t' -a 1 -a 2 -e 0 -o 0,1.2,2.2 "$build/callgrind.program.libraries" "$build/callgrind.bare.libraries" |
    awk -F'\t' '{ d = $2 - $3; a = d < 0 ? -d : d; if (a >= 100000) printf "%d\t%+d\t%d\t%d\t%s\n", a, d, $2, $3, $1 }' |
    sort -rn | head -n 15 |
    awk -F'\t' 'BEGIN { printf "  %14s %14s %14s  %s\n", "difference", "calendar", "bare", "library" }
                { printf "  %14s %14s %14s  %s\n", $2, $3, $4, $5 }'

# Where the one-time work of the toolkit (the font database, the style) happens differs between
# the two, so functions both call are no guide; those the bare window never calls are.
echo
echo "Functions only the calendar's start-up calls, by inclusive instructions (nested ones overlap):"
LC_ALL=C join -t $'\t' -v 1 "$build/callgrind.program.inclusive" "$build/callgrind.bare.inclusive" |
    sort -t $'\t' -k2,2 -rn | head -n "${TOP:-25}" |
    awk -F'\t' '{ printf "  %14d  %s\n", $2, substr($1, 1, 120) }'
