# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Sums up a ctest run from its JUnit file (ctest --output-junit): how many tests ran, passed and
failed, and which did not run, each with the reason it gave.

    python3 scripts/test-results.py RESULTS.xml NAME

With CI=true a test that did not run (skipped, not run, disabled) fails the run: exit status 1.
Where LUNAR_CI_LEDGER names a file (.ci/run sets it), the counts are added to it for the run's
last line. scripts/test.sh calls this after ctest."""

import os
import sys
import xml.etree.ElementTree as ElementTree


def reason(case):
    """Why a test did not run: the SKIP line it printed, else what ctest says."""
    output = case.findtext("system-out") or ""
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    said = [line for line in lines if line.startswith("SKIP")]
    if said:
        return said[0]
    skipped = case.find("skipped")
    why = skipped.get("message") if skipped is not None else case.get("status")
    return f"{why} ({lines[-1]})" if lines else why


def main(path, name):
    cases = ElementTree.parse(path).getroot().iter("testcase")
    passed, failed, not_run = [], [], []
    for case in cases:
        status = case.get("status")
        if status == "run":
            passed.append(case.get("name"))
        elif status == "fail":
            failed.append(case.get("name"))
        else:
            not_run.append((case.get("name"), reason(case)))
    ran = len(passed) + len(failed)
    print(f"{name}: {ran} tests ran, {len(passed)} passed, {len(failed)} failed, {len(not_run)} not run")
    for test, why in not_run:
        print(f"  not run: {test}: {why}")
    ledger = os.environ.get("LUNAR_CI_LEDGER")
    if ledger:
        with open(ledger, "a") as out:
            out.write(f"tests\t{name}\t{len(passed)}\t{len(failed)}\t{len(not_run)}\n")
    if not_run and os.environ.get("CI") == "true":
        print(f"FAIL: with CI=true every test must run; {len(not_run)} did not: "
              + ", ".join(test for test, _ in not_run))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: test-results.py RESULTS.xml NAME")
    sys.exit(main(*sys.argv[1:]))
