#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The last line of a CI run (.ci/run): how many tests ran, passed, failed and did not run, by run,
# and the exceptions of .ci/exceptions.sh that were used.
#
#   .ci/summary.sh COUNTS EXCEPTIONS
#
# COUNTS holds a line "tests<TAB>RUN<TAB>PASSED<TAB>FAILED<TAB>NOT-RUN" for each run or part of one
# (scripts/test-results.py, packaging/windows/ci.sh); EXCEPTIONS a line "ID<TAB>DETAIL" for each
# exception used (.ci/exceptions.sh allow).
set -uo pipefail
(($# == 2)) || { echo "usage: $0 COUNTS EXCEPTIONS" >&2; exit 2; }
awk -F '\t' -v exceptions="$2" '
    $1 == "tests" {
        passed += $3; failed += $4; skipped += $5
        if (!($2 in ran)) order[++runs] = $2
        ran[$2] += $3 + $4
    }
    END {
        for (i = 1; i <= runs; i++) parts = parts (i > 1 ? ", " : "") order[i] " " ran[order[i]]
        used = ""
        while ((getline line < exceptions) > 0) { split(line, f, "\t"); used = used (used ? "; " : "") f[1] " (" f[2] ")" }
        printf "CI: %d tests ran (%s), %d passed, %d failed, %d not run; exceptions used: %s\n",
            passed + failed, parts ? parts : "none", passed, failed, skipped, used ? used : "none"
    }' "$1"
