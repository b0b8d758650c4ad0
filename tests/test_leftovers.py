# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The leftover check (leftovers.py) on processes of a run of its own: daemons, adopted by init,
in a session of their own, that carry a made-up build folder and run, so that the suite's real
check never takes them for its run's. Each case starts some, runs the check as CTest would for
that made-up run, and requires it to name exactly the run's leftovers, and to leave nothing of the
run running; whatever a case started is ended after it."""

import os
import subprocess
import sys
import uuid

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import leftovers  # noqa: E402


@pytest.fixture
def run(tmp_path):
    """A run of the check's own: start(seconds, **variables) starts a daemon of that run, a sleep of
    'seconds', as if a test had, with 'variables' changed (None removes one), and returns its pid
    once its parent has ended; start.environment is the run's, for the check. Every daemon a case
    started is ended after it."""
    environment = dict(os.environ, LUNAR_STARTED_IN=str(tmp_path / "build"), LUNAR_STARTED_IN_RUN=uuid.uuid4().hex,
                       LUNAR_STARTED_BY="leftovers")
    environment.pop("LUNAR_STARTED_BY_CASE", None)
    mark = uuid.uuid4().hex

    def start(seconds, **variables):
        child = dict(environment, LUNAR_STARTED_BY="a_test", LUNAR_CHECK_FIXTURE=mark)
        for name, value in variables.items():
            if value is None:
                child.pop(name, None)
            else:
                child[name] = value
        # The shell ends at once: the sleep is adopted, in a session and group of its own.
        pid = subprocess.run(["sh", "-c", f'setsid sleep {seconds} </dev/null >/dev/null 2>&1 & echo $!'],
                             env=child, capture_output=True, text=True, check=True).stdout.strip()
        return int(pid)

    start.environment = environment
    yield start
    leftovers.end(leftovers.marked(LUNAR_CHECK_FIXTURE=mark), grace=2)


def check(run, grace=1):
    return subprocess.run([sys.executable, os.path.join(HERE, "leftovers.py"), "--grace", str(grace)],
                          env=run.environment, capture_output=True, text=True, timeout=60)


def running(pid):
    return leftovers.process(pid) is not None


def test_nothing_left_passes(run):
    result = check(run)
    assert result.returncode == 0, f"the check failed with nothing left: {result.stdout}{result.stderr}"


def test_a_daemon_of_the_run_is_named_with_its_test_and_ended(run):
    left = run(600, LUNAR_STARTED_BY_CASE="e2e/broken.py::test_one[case]")
    result = check(run)
    assert result.returncode == 1, f"the check passed with pid {left} left: {result.stdout}{result.stderr}"
    assert f"pid {left} (parent " in result.stdout and "sleep 600" in result.stdout, \
        f"the check does not name pid {left} and its command line: {result.stdout}"
    assert "started under a_test, e2e/broken.py::test_one[case]" in result.stdout, \
        f"the check does not name the test the leftover carries: {result.stdout}"
    assert not running(left), f"the check named pid {left} but left it running"


def test_what_ends_within_the_grace_is_not_named(run):
    run(1)
    result = check(run, grace=5)
    assert result.returncode == 0, f"a daemon that ends after 1 s was named: {result.stdout}"


@pytest.mark.parametrize("variables", [
    pytest.param({"LUNAR_STARTED_IN_RUN": "another-run"}, id="another-run"),
    pytest.param({"LUNAR_STARTED_IN_RUN": None}, id="no-run"),
    pytest.param({"LUNAR_STARTED_IN": "/another/build"}, id="another-build-folder"),
    pytest.param({"LUNAR_STARTED_BY": None}, id="not-started-by-a-test"),
    pytest.param({"LUNAR_STARTED_BY": "leftovers"}, id="the-check-itself"),
])
def test_what_is_not_the_runs_tests_is_left_alone(run, variables):
    other = run(600, **variables)
    mine = run(600)
    result = check(run)
    assert result.returncode == 1 and f"pid {mine} " in result.stdout, \
        f"the run's own leftover, pid {mine}, was not named: {result.stdout}"
    assert f"pid {other} " not in result.stdout, f"pid {other}, not the run's, was named: {result.stdout}"
    assert running(other), f"pid {other}, not the run's, was ended"
