# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The calendar comes up at once whatever state the desktop is in. Each case starts the real
program on an X server of the test's own, in a desktop broken in one way; the window must show
with its Russian title within DEADLINE, and Alt+F4 must end the program with status 0:
  - a session bus that takes connections and never answers (buses.SilentBus): named in the
    environment, with Qt's own theme and with GTK's (whose accessibility bridge reaches the bus
    too), or found in the runtime folder, or one whose queue is full, so that connecting waits;
    the program says so once on standard error, and its window shows within FROZEN_LIMIT;
    with the window shown, nothing of the program's question to its bus is left: no task of the
    program waits in connect(), and it has no child process;
  - a healthy bus that is slow to answer (buses.SlowBus): within the program's limit of a second
    it is used, and the program says nothing of it; after that, it is taken for frozen;
  - an accessibility bus whose GetAddress never returns (buses.StuckAccessibilityBus);
  - no session bus; no HOME and no runtime folder; a HOME it cannot write to; the C locale.
Under a slow bus a screen reader reaches the calendar over AT-SPI, and the browser the calendar
starts gets the environment the calendar was given. Under a frozen bus the days, the About dialog
and the web address work as usual, the places to click coming from the layout probe (no
accessibility bus reaches the program then), and the browser gets the environment without the bus.
When the X server goes away under the program, it ends within a few seconds, without a crash.
When the display is missing, an X display or a Wayland compositor, the program says so in one line
naming it and ends with status 1, not by an abort."""

import contextlib
import glob
import os
import platform
import shutil
import signal
import subprocess
import tempfile
import time
import uuid
from typing import NamedTuple, Optional

import pytest

import buses
import calendar_facts as facts
import leftovers  # tests/leftovers.py, the suite's leftover check
from driver import atspi, programs, x11
from driver.errors import NotFound
from driver.waiting import wait_until

pytestmark = pytest.mark.tools("xdotool")

# Generous for a loaded machine, where the window takes a second or two, and far below the 25 s
# that libdbus waits for each answer of a frozen bus.
DEADLINE = 8.0
# Under a frozen bus the window shows within two seconds of the start, as the program promises: it
# gives the bus one second, then starts as under a healthy bus. In the sanitizer build with every core
# busy, twice over, it showed within 1.5 s (bench/frozen_bus.sh; bench/README.md): a margin of half a
# second at least.
FROZEN_LIMIT = 2.0
# How long the slow bus holds back its answers to each new client: well within the program's limit,
# and beyond it.
SLOW = 0.8
TOO_SLOW = 1.3
# What the program says, once, when the session bus does not answer.
SILENT_BUS = "the desktop's message bus (D-Bus) does not answer"
# A user's own folders: the desktop set-up gives private ones, a desktop without HOME has none.
HOME_VARIABLES = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")
# The sanitizer build's LeakSanitizer off and its other checks on, where system libraries lose
# memory on their way out of a broken desktop; the other cases look for the program's own leaks.
NO_LEAK_CHECK = {"ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))}
# GTK's platform theme with GTK's own accessibility bridge, as on a GNOME desktop.
GTK3 = {"QT_QPA_PLATFORMTHEME": "gtk3", "NO_AT_BRIDGE": None}
# connect(2)'s number, as /proc/PID/task/TID/syscall gives the call a task waits in.
CONNECT = {"x86_64": 42, "aarch64": 203}.get(platform.machine())


class Desktop(NamedTuple):
    """What a case changes: the program's environment (None removes a variable), a command it is
    started through, whether the program should take its session bus for frozen, and the bus it
    should have asked (anything with 'connections'), if it can tell."""
    env: dict
    wrapper: tuple = ()
    frozen: bool = False
    asked: Optional[object] = None


def frozen_bus(folder, running):
    bus = running.enter_context(buses.SilentBus())
    return Desktop(env={"DBUS_SESSION_BUS_ADDRESS": bus.address}, frozen=True, asked=bus)


def frozen_bus_with_a_full_queue(folder, running):
    """The connection itself never completes, so no connection is ever counted."""
    bus = running.enter_context(buses.SilentBus(full=True))
    return Desktop(env={"DBUS_SESSION_BUS_ADDRESS": bus.address}, frozen=True)


def frozen_bus_gtk3(folder, running):
    """GTK's own accessibility bridge comes in too, as on a GNOME desktop: it reaches the bus
    through libdbus, and GTK through GDBus. The bridge keeps the strings it made for a bus it could
    not reach."""
    desktop = frozen_bus(folder, running)
    return desktop._replace(env={**desktop.env, **GTK3, **NO_LEAK_CHECK})


def frozen_bus_in_the_runtime_folder(folder, running):
    """No address in the environment: libdbus and GDBus look for the bus in the runtime folder."""
    bus = running.enter_context(buses.SilentBus())
    return Desktop(env={"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": bus.folder}, frozen=True, asked=bus)


def slow_bus(folder, running):
    """A bus that lets each client in only after SLOW seconds: used, and nothing said of it."""
    bus = running.enter_context(buses.SlowBus(folder, SLOW))
    return Desktop(env={"DBUS_SESSION_BUS_ADDRESS": bus.address}, asked=bus)


def slow_bus_gtk3(folder, running):
    """GTK's accessibility bridge comes to the slow bus too, on a connection of its own, and waits
    for it as long again before the window shows."""
    desktop = slow_bus(folder, running)
    return desktop._replace(env={**desktop.env, **GTK3, **NO_LEAK_CHECK})


def bus_answering_after_the_limit(folder, running):
    """A healthy bus that lets each client in only after TOO_SLOW seconds, past the program's limit:
    taken for frozen, and the window as soon as under one that never answers."""
    bus = running.enter_context(buses.SlowBus(folder, TOO_SLOW))
    return Desktop(env={"DBUS_SESSION_BUS_ADDRESS": bus.address}, frozen=True, asked=bus)


def stuck_accessibility_bus(folder, running):
    bus = running.enter_context(buses.StuckAccessibilityBus(folder))
    return Desktop(env={"DBUS_SESSION_BUS_ADDRESS": bus.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})


def no_session_bus(folder, running):
    """No bus at all: libdbus launches one for Qt's first connection where it can (a machine id,
    and Debian's dbus-x11), else it loses what it read from the failed attempt. The launch runs
    dbus-launch --autolaunch with the program's environment; it starts a dbus-daemon --fork,
    which leaves the program's session, and stays in the program's process group itself, to end
    that bus when the X display ends. Stopping the program's group would end dbus-launch first and
    leave the bus to init: the two carry a mark in the program's environment, and the case ends
    them itself."""
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700)
    mark = uuid.uuid4().hex
    running.callback(lambda: leftovers.end(leftovers.marked(LUNAR_NO_SESSION_BUS=mark), grace=1))
    return Desktop(env={"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": runtime, "LUNAR_NO_SESSION_BUS": mark,
                        **NO_LEAK_CHECK})


def no_home_nor_runtime_folder(folder, running):
    return Desktop(env={name: None for name in (*HOME_VARIABLES, "XDG_RUNTIME_DIR")})


def read_only_home(folder, running):
    """A HOME of mode 555. Root writes anywhere, so it runs the program without that power. The
    path is short, as a user's HOME is (fontconfig loses memory over one of a hundred characters,
    which the sanitizer build would report)."""
    home = tempfile.mkdtemp(prefix="lunar-home.")
    running.callback(shutil.rmtree, home)
    os.chmod(home, 0o555)
    powers = "-dac_override,-dac_read_search,-fowner"
    wrapper = ("setpriv", "--inh-caps=" + powers, "--bounding-set=" + powers, "--") if os.geteuid() == 0 else ()
    written = subprocess.run([*wrapper, "touch", os.path.join(home, "written")], capture_output=True)
    assert written.returncode != 0, f"the program's user can write into {home} after all"
    return Desktop(env={"HOME": home, **{name: None for name in HOME_VARIABLES[1:]}}, wrapper=wrapper)


def c_locale(folder, running):
    return Desktop(env={"LANG": "C", "LC_ALL": "C", "LANGUAGE": None})


CASES = [
    pytest.param(frozen_bus, id="frozen-session-bus"),
    pytest.param(frozen_bus_gtk3, id="frozen-session-bus-gtk3"),
    pytest.param(frozen_bus_in_the_runtime_folder, id="frozen-bus-in-the-runtime-folder"),
    pytest.param(frozen_bus_with_a_full_queue, id="frozen-bus-with-a-full-queue"),
    pytest.param(slow_bus, id="slow-session-bus", marks=pytest.mark.tools("dbus-daemon", "dbus-send")),
    pytest.param(slow_bus_gtk3, id="slow-session-bus-gtk3", marks=pytest.mark.tools("dbus-daemon", "dbus-send")),
    pytest.param(bus_answering_after_the_limit, id="bus-answers-after-the-limit",
                 marks=pytest.mark.tools("dbus-daemon", "dbus-send")),
    pytest.param(stuck_accessibility_bus, id="accessibility-bus-never-answers",
                 marks=pytest.mark.tools("dbus-daemon", "dbus-send")),
    pytest.param(no_session_bus, id="no-session-bus"),
    pytest.param(no_home_nor_runtime_folder, id="no-home-nor-runtime-folder"),
    pytest.param(read_only_home, id="read-only-home",
                 marks=pytest.mark.tools(*(["setpriv"] if os.geteuid() == 0 else []))),
    pytest.param(c_locale, id="c-locale"),
]


def left_of_the_bus_question(program):
    """What is left in the program of anything it started: its tasks that wait in connect(), and
    its child processes, alive or not yet reaped; one phrase each."""
    assert CONNECT is not None, f"connect()'s number on {platform.machine()} is not known to the test"
    pid = program.process.pid
    left = []
    for task in sorted(glob.glob(f"/proc/{pid}/task/*")):
        try:
            with open(os.path.join(task, "syscall")) as call, open(os.path.join(task, "comm")) as name:
                waiting, named = call.read().split()[0], name.read().strip()
        except (OSError, IndexError):
            continue  # the task ended meanwhile
        if waiting == str(CONNECT):
            left.append(f"task {os.path.basename(task)} ({named}) waits in connect()")
    left += [f"child process {child}" for child in sorted(program.processes() - {pid})]
    return left


def case_name(request):
    return request.node.callspec.id


def shown(program, case, log, limit=DEADLINE, started=None):
    """The calendar's window once it shows; else the test fails, naming the case, the time waited
    and what the program said. With 'started' (a time.monotonic() from just before the program was
    started), the window must have shown within 'limit' of it."""
    try:
        window = program.main_window(timeout=limit)
        took = None if started is None else time.monotonic() - started
        if took is None or took <= limit:
            return window
        failure = f"{case}: the window showed {took:.2f} s after the start, later than {limit:g} s"
    except NotFound as missing:
        failure = f"{case}: {missing}"
    pytest.fail(f"{failure}; the program said: {said(log).strip() or 'nothing'}", pytrace=False)


def said(log):
    """What the program wrote on standard error so far."""
    with open(log, encoding="utf-8", errors="replace") as text:
        return text.read()


def open_the_web_address(program, main, places, browser, site, case):
    """"?", then the About dialog's address, clicked where the layout probe puts them; the browser
    must be handed the site's address. The About dialog is left open."""
    main.placed()
    main.click(places["FrmMain.Button1"])
    about = program.about_window()
    about.placed()
    about.click(places["FrmAbout.Label3"])
    opened = browser.wait()
    assert opened == [facts.web_address(site)], f"{case}: the browser was handed {opened}"
    return about


def close_with_ok_and_alt_f4(program, main, about, places, case, log):
    """OK closes the About dialog, then Alt+F4 the calendar, which ends with status 0."""
    about.click(places["FrmAbout.Button1"])
    assert about.gone(), f"{case}: OK left the About dialog open"
    alt_f4_ends_it(program, main, case, log)


def alt_f4_ends_it(program, window, case, log):
    """Alt+F4 on the calendar's window ends the program with status 0."""
    focus = window.close_with_alt_f4()
    status = program.exit_status()
    assert status == 0, (f"{case}: Alt+F4 ended the program with status {status} (sent with {focus}; the window "
                         f"is {'still shown' if window.viewable() else 'gone'}); it said: {said(log)}")


@pytest.mark.parametrize("set_up", CASES)
def test_the_window_shows_at_once_and_alt_f4_ends_it(set_up, request, start_on_private_display, scratch):
    case = case_name(request)
    log = os.path.join(scratch, "stderr.txt")
    with contextlib.ExitStack() as running:
        desktop = set_up(scratch, running)
        started = time.monotonic()
        program = start_on_private_display(env={"TMPDIR": scratch, **desktop.env}, wrapper=desktop.wrapper,
                                           stderr=log)
        window = shown(program, case, log, *((FROZEN_LIMIT, started) if desktop.frozen else ()))
        left = left_of_the_bus_question(program)
        assert not left, f"{case}: with the window shown, the program still has {'; '.join(left)}"
        title = window.title()
        assert title == facts.TITLE, f"{case}: the window's title reads {title!r}"
        alt_f4_ends_it(program, window, case, log)
        if desktop.asked is not None:
            assert desktop.asked.connections, f"{case}: the program never asked its session bus"
        told = said(log).count(SILENT_BUS)
        assert told == (1 if desktop.frozen else 0), \
            f"{case}: the program said {told} times that the bus does not answer: {said(log)}"


@pytest.mark.tools("import", "compare")
@pytest.mark.parametrize("gtk3", [pytest.param(False, id="qt-theme"), pytest.param(True, id="gtk3-theme")])
def test_under_a_frozen_bus_the_calendar_works_as_usual(gtk3, request, start_on_private_display, scratch, site):
    case = "frozen session bus, " + case_name(request)
    places = programs.layout({"QT_QPA_PLATFORMTHEME": "gtk3"} if gtk3 else {})
    log = os.path.join(scratch, "stderr.txt")
    browser = programs.BrowserWithEnvironment(scratch)
    with buses.SilentBus() as bus:
        theme = {**GTK3, **NO_LEAK_CHECK} if gtk3 else {}
        program = start_on_private_display(env={"DBUS_SESSION_BUS_ADDRESS": bus.address, **theme}, browser=browser,
                                           stderr=log)
        main = shown(program, case, log)
        main.placed()
        advice = places["FrmMain.LblContent"]

        def picture(name):
            path = os.path.join(scratch, name + ".png")
            main.screenshot(path, advice)
            return path
        first = picture("advice-1")
        main.click(places["FrmMain.ListBoxLeft[4]"])
        assert wait_until(lambda: not x11.same_picture(first, picture("advice-4")), 5), \
            f"{case}: a click on day 4 left the advice as it was"
        about = open_the_web_address(program, main, places, browser, site, case)
        # The browser would wait on the frozen bus as the calendar would have: it is started
        # without it, as the calendar was.
        changed = browser.differences({**program.environment, "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
        assert not changed, f"{case}: the browser's environment is not the calendar's without the bus: {changed}"
        close_with_ok_and_alt_f4(program, main, about, places, case, log)


@pytest.mark.tools("dbus-daemon", "dbus-send")
@pytest.mark.parametrize("theme", [
    pytest.param({}, id="qt-theme"),
    # As in the gnome set-up: GTK's own accessibility bridge would make AT-SPI's calls hang.
    pytest.param({"QT_QPA_PLATFORMTHEME": "gtk3", "NO_AT_BRIDGE": "1"}, id="gtk3-theme"),
])
def test_under_a_slow_bus_a_screen_reader_reaches_the_calendar(theme, request, start_on_private_display, scratch,
                                                                site, accessibility_reader):
    """The accessibility bus is found only through the slow session bus (buses.SlowBus), and read
    by a reader of its own."""
    case = "slow session bus, " + case_name(request)
    places = programs.layout({"QT_QPA_PLATFORMTHEME": theme["QT_QPA_PLATFORMTHEME"]} if theme else {})
    log = os.path.join(scratch, "stderr.txt")
    browser = programs.BrowserWithEnvironment(scratch)
    with buses.SlowBus(scratch, SLOW) as bus:
        program = start_on_private_display(env={"DBUS_SESSION_BUS_ADDRESS": bus.address, **theme}, browser=browser,
                                           accessible=True, stderr=log)
        main = shown(program, case, log)
        try:
            found = atspi.read_calendar_elsewhere(bus.accessibility_address, program, 5)
        except NotFound as missing:
            pytest.fail(f"{case}: a screen reader does not reach the calendar: {missing}; the program said: "
                        f"{said(log).strip() or 'nothing'}", pytrace=False)
        assert f"frame {facts.TITLE!r}" in found["windows"], \
            f"{case}: a screen reader finds no window titled {facts.TITLE!r}, only {found['windows']}"
        assert (found["before"], found["after"]) == (facts.advice(1), facts.advice(5)), \
            f"{case}: the advice reads {found['before']!r}, and after a click on day 5 {found['after']!r}"
        assert SILENT_BUS not in said(log), f"{case}: the program took the slow bus for frozen: {said(log)}"
        about = open_the_web_address(program, main, places, browser, site, case)
        changed = browser.differences(program.environment)
        assert not changed, f"{case}: the browser's environment is not the one the calendar was given: {changed}"
        close_with_ok_and_alt_f4(program, main, about, places, case, log)


def test_when_the_x_server_goes_away_the_program_ends_without_a_crash(private_display, start_on_private_display,
                                                                      scratch):
    log = os.path.join(scratch, "stderr.txt")
    # Qt ends the program from inside its event loop, everything still standing: what LeakSanitizer
    # would list then is not memory lost.
    program = start_on_private_display(env={"TMPDIR": scratch, **NO_LEAK_CHECK}, stderr=log)
    shown(program, "the X server goes away", log)
    private_display.go_away()
    status = program.exit_status(timeout=5)
    assert status is not None, "the program still runs 5 s after its X server went away"
    # Qt ends the program with status 1 and says why; now and then a write to the dead connection
    # ends it first, through SIGPIPE. Either way it is gone at once, and neither is a crash.
    ended = (status == 1 and "The X11 connection broke" in said(log)) or status == -signal.SIGPIPE
    assert ended and "Sanitizer" not in said(log), \
        f"after its X server went away the program ended with status {status} and said: {said(log)}"


def unused_x_display():
    """A display number that no X server on this machine has taken."""
    for number in range(87, 200):
        if not any(os.path.exists(path % number) for path in ("/tmp/.X11-unix/X%d", "/tmp/.X%d-lock")):
            return ":%d" % number
    raise RuntimeError("every X display from :87 to :199 is taken")


def missing_x_display(folder):
    """Over ssh, or from a terminal left over from an ended session: DISPLAY names no X server."""
    display = unused_x_display()
    return {"DISPLAY": display, "WAYLAND_DISPLAY": None}, ["the X display " + display]


def missing_wayland_compositor(folder):
    """QT_QPA_PLATFORM=wayland, and no compositor behind WAYLAND_DISPLAY."""
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700)
    return ({"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "wayland-gone", "XDG_RUNTIME_DIR": runtime,
             "DISPLAY": None}, ["the Wayland display wayland-gone"])


def wayland_session_gone(folder):
    """A Wayland session that has ended: neither its compositor nor its XWayland is there, and Qt
    would try both."""
    env, _ = missing_wayland_compositor(folder)
    display = unused_x_display()
    return ({**env, "QT_QPA_PLATFORM": None, "DISPLAY": display},
            ["the Wayland display wayland-gone", "the X display " + display])


@pytest.mark.parametrize("set_up", [
    pytest.param(missing_x_display, id="missing-x-display"),
    pytest.param(missing_wayland_compositor, id="missing-wayland-compositor"),
    pytest.param(wayland_session_gone, id="wayland-session-gone"),
])
def test_a_missing_display_is_named_and_ends_the_program_with_status_1(set_up, request, start, scratch):
    case = case_name(request)
    log = os.path.join(scratch, "stderr.txt")
    # A short path, so that a socket's path in it fits in 108 bytes and a compositor is missing
    # for no other reason.
    with tempfile.TemporaryDirectory(prefix="lunar-display.") as folder:
        env, displays = set_up(folder)
        program = start(env={"TMPDIR": scratch, **env}, qt_platform=None, stderr=log)
        status = program.exit_status(timeout=DEADLINE)
    assert status is not None, f"{case}: the program still runs {DEADLINE:g} s after its start: {said(log)}"
    lines = said(log).splitlines()
    assert status == 1 and lines and lines[-1] == facts.no_display_reached(*displays), \
        f"{case}: the program ended with status {status} and said: {said(log).strip() or 'nothing'}"
