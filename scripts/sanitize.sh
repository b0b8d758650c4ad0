#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Builds the program and its tests with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the whole suite there. Any report fails the
# run. Leaks are suppressed only in the system libraries named in tests/lsan.supp.
# Extra arguments go to ctest (e.g. scripts/sanitize.sh -R quality_random_input).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# halt_on_error stops at the first report with a non-zero exit, so ctest sees the test fail.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}

BUILD_DIR=${BUILD_DIR:-$root/build-asan} CMAKE_ARGS="-DLUNAR_SANITIZE=ON ${CMAKE_ARGS:-}" \
    LUNAR_TEST_RUN=${LUNAR_TEST_RUN:-sanitizers} exec bash "$root/scripts/test.sh" "$@"
