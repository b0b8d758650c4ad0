# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The suite's one rule for pytest in CI, imported by each conftest.py: with CI=true every test
must run, so a skip (a tool, a module or a setting missing on the machine) fails the test with its
reason, instead of turning a behaviour's checks off while the run stays green. Outside CI a skip
stays a skip, so that a contributor without, say, the screen reader still runs the rest."""

import os

import pytest

IN_CI = os.environ.get("CI") == "true"


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if IN_CI and report.skipped and not hasattr(report, "wasxfail"):
        reason = report.longrepr[2] if isinstance(report.longrepr, tuple) else str(report.longrepr)
        report.outcome = "failed"
        report.longrepr = "not run, and with CI=true every test must run: %s" % reason
