#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# How long a healthy message bus takes to answer a new client's Hello (bench/bus_hello.cpp), on an
# idle machine, with every core busy, with the disks busy too, on two cores both busy and on two
# cores with four busy workers each; each for one client at a time and for bursts of clients
# connecting at once, as when a desktop logs in.
# The bus is a private dbus-daemon with the session bus's configuration; the load is stress-ng's,
# at the same priority as the bus. Prints a Markdown table of the times in milliseconds.
#
#   bash bench/bus.sh                 # 300 single clients, 10 bursts of 100 and 5 of 300 for each load
#   SINGLES=1000 ROUNDS=20 bash bench/bus.sh
#   BENCH_BUILD_DIR=... bash bench/bus.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
singles=${SINGLES:-300}
rounds=${ROUNDS:-10}

bash "$root/scripts/deps.sh" build bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUNAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bus-hello >/dev/null
hello=$build/bench/bus-hello

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cores=$(nproc)

# measure LABEL CPUS [STRESS-NG OPTIONS...]: a bus of its own on CPUS (a taskset list, or "all"),
# under that load, asked by single clients and by bursts; one table row for each.
measure() {
    local label=$1 cpus=$2 pin=()
    shift 2
    [[ $cpus == all ]] || pin=(taskset -c "$cpus")
    local folder
    folder=$(mktemp -d "$work/bus.XXXXXX")
    "${pin[@]}" dbus-daemon --session --nofork --address="unix:path=$folder/bus" --print-address=1 \
        >"$folder/address" 2>"$folder/daemon.log" &
    local daemon=$!
    pids+=("$daemon")
    local stress=""
    if (($# > 0)); then
        "${pin[@]}" stress-ng --temp-path "$folder" --timeout 1h "$@" >"$folder/stress.log" 2>&1 &
        stress=$!
        pids+=("$stress")
        # Until every worker runs.
        sleep 2
    fi
    for _ in $(seq 50); do [[ -s $folder/address ]] && break; sleep 0.1; done
    local address
    address=$(head -n 1 "$folder/address")
    [[ -n $address ]] || { echo "bench: dbus-daemon gave no address: $(cat "$folder/daemon.log")" >&2; exit 1; }
    local clients count
    # A burst of 300 costs three times one of 100: half as many of them.
    for clients in 1 100 300; do
        count=$rounds
        ((clients == 1)) && count=$singles
        ((clients == 300)) && count=$(((rounds + 1) / 2))
        "${pin[@]}" "$hello" "$address" "$clients" "$count" |
            awk -v label="$label" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
                printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", label, v["clients"], v["samples"],
                    v["median"], v["p90"], v["p99"], v["max"], v["unanswered"] }'
    done
    [[ -n $stress ]] && kill "$stress" && wait "$stress" 2>/dev/null || true
    kill "$daemon" && wait "$daemon" 2>/dev/null || true
}

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "Machine: ${cpu:-unknown CPU}, $cores cores; Debian $(cat /etc/debian_version);" \
    "dbus-daemon $(dpkg-query -W -f='${Version}' dbus-daemon 2>/dev/null || echo unknown);" \
    "stress-ng $(dpkg-query -W -f='${Version}' stress-ng 2>/dev/null || echo unknown);" \
    "load average before: $(cut -d ' ' -f 1-3 /proc/loadavg)."
echo "Hello answered, ms from starting the asking child; single clients: $singles; bursts: $rounds of 100," \
    "$(((rounds + 1) / 2)) of 300."
echo
echo "| load | clients at once | samples | median | p90 | p99 | max | unanswered |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
measure "idle" all
measure "all $cores cores busy" all --cpu "$cores"
measure "all $cores cores busy, disks busy" all --cpu "$cores" --hdd 2
measure "2 cores, both busy" 0,1 --cpu 2
measure "2 cores, 4 busy workers each" 0,1 --cpu 8
