#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Installs what is missing, builds the program and its tests, and runs every test: the offscreen
# ones and those that drive the program in a real X11 window under Xvfb, each on a private X
# server of its own (scripts/with-display.sh).
# Extra arguments go to ctest (e.g. scripts/test.sh -R frmmain). The unit tests alone (-L unit)
# need only what the build needs: they run on Qt's offscreen platform.
# CTest runs as many tests at once as there are cores (CTEST_PARALLEL_LEVEL, or -j, chooses
# another number).
# It ends with a line counting the tests that ran, passed, failed and did not run, naming the last
# with their reasons (scripts/test-results.py). With CI=true a test that did not run fails the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

unit=0 previous=""
for argument in "$@"; do
    [[ ($previous == -L || $previous == --label-regex) && ($argument == unit || $argument == '^unit$') ]] && unit=1
    previous=$argument
done
if ((unit)); then
    bash "$root/scripts/deps.sh" build
else
    bash "$root/scripts/deps.sh" build test
fi

# CI treats every compiler warning as an error.
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DLUNAR_BUILD_TESTS=ON -DLUNAR_WARNINGS_AS_ERRORS="$werror" ${CMAKE_ARGS:-}
cmake --build "$build"

# Whatever the tests start carries this run's own value, for the suite's last test, which fails on
# anything of this run left running (tests/leftovers.py).
LUNAR_STARTED_IN_RUN=$(</proc/sys/kernel/random/uuid)
export LUNAR_STARTED_IN_RUN

results=$build/test-results.xml
rm -f "$results"
status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 --output-junit "$results" \
    -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@" || status=$?
if [[ -f $results ]]; then
    /usr/bin/python3 "$root/scripts/test-results.py" "$results" "${LUNAR_TEST_RUN:-suite}" || status=${status/#0/1}
fi
exit "$status"
