# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What the end-to-end tests share: the settings CTest hands them, a scratch folder for each test,
the browser stand-in, the accessibility bus, a screen reader, and the real program, started for a
test and always stopped after it (the package driver/ does the talking to the program).

A test that cannot run here (a tool, a setting, the display or the accessibility bus is missing)
is skipped with the reason. When nothing in a file ran (all of it skipped, or nothing selected by
-k), pytest ends with 77, which CTest reports as skipped rather than passed. In CI (CI=true) every
test must run: a skip fails the test, with the reason, so that a package missing on a new CI
machine cannot turn a behaviour's checks off while the run stays green.

    @pytest.mark.tools("xdotool", ...)    the programs a test (or with pytestmark, a file) needs
"""

import contextlib
import os
import re
import shutil
import sys

import pytest

from driver import atspi, errors, orca, programs, x11

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from pytest_ci import pytest_runtest_makereport  # noqa: E402,F401 (the hook: in CI a skip fails)

SKIPPED = 77


def pytest_configure(config):
    config.addinivalue_line("markers", "tools(*names): programs the test needs on PATH; skipped without them")
    config.addinivalue_line("markers", "program: needs the real program, not a fixture (deselect with -m 'not program')")


_passed = []


def pytest_runtest_logreport(report):
    if report.when == "call" and report.passed:
        _passed.append(report.nodeid)
    if report.failed:
        # Said at once as well as in pytest's summary: a file that runs into its CTest time limit
        # is ended before pytest writes that summary, and its reasons would be lost with it.
        crash = getattr(report.longrepr, "reprcrash", None)
        reason = (crash.message if crash else str(report.longrepr)).strip().splitlines()
        print("\n%s failed (%s): %s" % (report.nodeid, report.when, reason[0][:600] if reason else "no reason given"),
              file=sys.__stderr__, flush=True)


def nothing_ran(config, exitstatus):
    return (exitstatus in (pytest.ExitCode.OK, pytest.ExitCode.NO_TESTS_COLLECTED) and not _passed
            and not config.option.collectonly)


def pytest_sessionfinish(session, exitstatus):
    if nothing_ran(session.config, exitstatus):
        session.exitstatus = SKIPPED


def pytest_terminal_summary(terminalreporter, exitstatus, config):
    if nothing_ran(config, exitstatus):
        terminalreporter.write_line("SKIP: no test ran here (all skipped, or none selected); exit status %d"
                                    % SKIPPED)


@contextlib.contextmanager
def skip_when_unavailable():
    try:
        yield
    except errors.Unavailable as missing:
        pytest.skip(str(missing))


def setting(name):
    with skip_when_unavailable():
        return errors.setting(name)


@pytest.fixture(autouse=True)
def tools(request):
    """Skips a test whose tools (the marker 'tools') are not on PATH."""
    wanted = [tool for marker in request.node.iter_markers("tools") for tool in marker.args]
    missing = errors.missing_tools(*wanted)
    if missing:
        pytest.skip("%s missing (scripts/packages/test.txt)" % ", ".join(missing))


@pytest.fixture(autouse=True)
def case_name_handed_on(request, monkeypatch):
    """Whatever the test starts carries its name, which the suite's leftover check
    (tests/leftovers.py) gives for a process left running."""
    monkeypatch.setenv("LUNAR_STARTED_BY_CASE", request.node.nodeid)


@pytest.fixture(scope="session")
def display():
    if not os.environ.get("DISPLAY"):
        pytest.skip("no X display (run the tests through scripts/with-display.sh)")
    with skip_when_unavailable():
        x11.require_xlib()
    return os.environ["DISPLAY"]


@pytest.fixture(scope="session")
def site():
    """The web address the program was built with."""
    return setting("LUNAR_SITE")


@pytest.fixture(scope="session")
def program_path():
    return setting("LUNAR_PROGRAM")


@pytest.fixture(scope="session")
def layout(display):
    """Where the program lays out its components on this display (programs.layout)."""
    with skip_when_unavailable():
        return programs.layout()


def _folder(name):
    """A folder of LUNAR_SCRATCH's, emptied, where a test leaves its pictures and logs."""
    folder = os.path.join(setting("LUNAR_SCRATCH"), re.sub(r"[^\w.\[\]=-]+", "_", name))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


@pytest.fixture
def scratch(request):
    return _folder(request.node.name)


@pytest.fixture(scope="module")
def scratch_for_module(request):
    return _folder(request.module.__name__)


@pytest.fixture
def browser(scratch):
    """The browser stand-in (programs.Browser), first on PATH as xdg-open."""
    return programs.Browser(scratch)


@pytest.fixture(scope="session")
def accessibility_bus():
    """The session's accessibility bus is up and python3-pyatspi can read it, display or not."""
    with skip_when_unavailable():
        atspi.start_accessibility_bus()


@pytest.fixture(scope="session")
def accessibility(display, accessibility_bus):
    """The accessibility bus is up on the X display and python3-pyatspi can read it."""


@pytest.fixture(scope="session")
def accessibility_reader():
    """python3-pyatspi, for a test that reads an accessibility bus of its own."""
    with skip_when_unavailable():
        atspi.require_pyatspi()


@pytest.fixture(scope="module")
def orca_home(accessibility, scratch_for_module):
    """A home for Orca with its settings complete, made once for the tests of a file
    (orca.prepare_home)."""
    with skip_when_unavailable():
        return orca.prepare_home(scratch_for_module)


@pytest.fixture(scope="module")
def orca_silence():
    """Why Orca said nothing in an earlier test of the file, once it has: the tests after it
    fail at once with that reason instead of each waiting out Orca's start again."""
    return []


@pytest.fixture
def screen_reader(orca_home, orca_silence, scratch):
    """Orca, started afresh for a test, its speech read back (orca.ScreenReader). One Orca for
    several starts of the program will not do: Orca 48 may take a program started again within
    a minute for the one before it, and say no more of it than its window's title (see
    docs/accessibility.md)."""
    if orca_silence:
        pytest.fail("not started: in an earlier test, " + orca_silence[0], pytrace=False)
    with skip_when_unavailable():
        reader = orca.ScreenReader(scratch, orca_home)
        try:
            reader.__enter__()
        except errors.NotFound as silent:
            orca_silence.append(str(silent))
            raise
    try:
        yield reader
    finally:
        reader.__exit__(None, None, None)


def _starter():
    """start(**options) starts the program as programs.Program(**options) does; every program
    started is stopped when the fixture ends, whatever happened."""
    with contextlib.ExitStack() as running:
        def start(**options):
            with skip_when_unavailable():
                program = programs.Program(**options)
            return running.enter_context(program)
        yield start


@pytest.fixture
def start(display):
    """Starts the program for one test (see _starter)."""
    yield from _starter()


@pytest.fixture(scope="module")
def start_for_module(display):
    """Starts the program for all the tests of a file (see _starter)."""
    yield from _starter()


@pytest.fixture
def private_display(display, scratch, monkeypatch):
    """An X server of the test's own with the tests' window manager (x11.XServer), for a test
    that takes the display away: what the test starts, and the driver's look-ups, use it."""
    with skip_when_unavailable():
        server = x11.XServer(scratch)
        server.__enter__()
    monkeypatch.setenv("DISPLAY", server.display)
    try:
        yield server
    finally:
        server.__exit__(None, None, None)


@pytest.fixture
def start_on_private_display(private_display):
    """Starts the program on the test's own X server (see _starter); it is stopped before the
    server."""
    yield from _starter()


@pytest.fixture
def program(start, browser, accessibility):
    """The program with the browser stand-in, on the accessibility bus, its main window shown."""
    program = start(browser=browser, accessible=True)
    program.main_window()
    return program


@pytest.fixture
def app(program):
    """The program's root node on the accessibility bus."""
    return atspi.accessible_program(program)
