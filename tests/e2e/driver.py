# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The one driver of the end-to-end tests: starts the real program, finds its windows and
widgets by what they are, clicks and types as a user would, waits on conditions, stands in for
the browser, and sets up desktops in a bad state (an X server of a test's own, a frozen session
bus, an accessibility bus that hangs). The tests themselves are pytest files beside it;
conftest.py holds their fixtures.

Widgets are found by their accessible role and name over AT-SPI (what a screen reader reads), or,
where no accessibility bus reaches the program (Wine), by the program's own layout probe
(app/layout_probe.cpp) run in the same environment. Nothing here depends on a font or a scale.

Whatever is looked up - a window, a component of the layout, a node of the accessibility tree -
is returned or raises NotFound, which says what was looked for, where, and what was there instead.
What the surroundings lack (a setting, the accessibility bus) raises Unavailable.

The tests run inside scripts/with-display.sh (an X server, a window manager, a session bus) and
take their settings from the environment that CTest gives them:
    LUNAR_PROGRAM   the program           LUNAR_PROBE    the layout probe
    LUNAR_SITE      its web address       LUNAR_SCRATCH  a folder of the test's own
"""

import glob
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from typing import NamedTuple

from calendar_facts import ABOUT_TITLE, TITLE


# --- What is missing ---------------------------------------------------------------------------

class NotFound(LookupError):
    """A window, a component or a node that is not there: the message says what was looked for,
    where, and what was there instead."""


class Unavailable(RuntimeError):
    """Something the run needs from its surroundings is missing: a setting, the accessibility bus."""


def setting(name):
    value = os.environ.get(name)
    if not value:
        raise Unavailable("%s is not set (the tests run through ctest)" % name)
    return value


def missing_tools(*tools):
    return [tool for tool in tools if shutil.which(tool) is None]


def listing(items, limit=60):
    """Items for a message: a run of five or more of a kind ("list item '1'", "list item '2'"...;
    the kind is what comes before a quote or a bracket) as its first and last, and no more than
    'limit' entries in all."""
    runs = []
    for item in items:
        kind = re.split(r"['\[]", item, maxsplit=1)[0]
        if runs and runs[-1][0] == kind:
            runs[-1][1].append(item)
        else:
            runs.append((kind, [item]))
    entries = []
    for _, run_items in runs:
        entries += run_items if len(run_items) < 5 else ["%s ... %s (%d)" % (run_items[0], run_items[-1], len(run_items))]
    shown = ", ".join(entries[:limit])
    return (shown + ", ... (%d more)" % (len(entries) - limit)) if len(entries) > limit else (shown or "nothing")


# --- Waiting -----------------------------------------------------------------------------------

def wait_until(condition, timeout=10.0, interval=0.05):
    """Calls condition() until it returns something true, or the time is up; returns its last
    value either way. The time is a limit for a condition that never comes, never a pause."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def stop(process, grace=5.0):
    """Ends a process started in a session of its own (start_new_session), and whatever it started:
    SIGTERM to its group, then SIGKILL if it is still there after 'grace' seconds."""
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, number)
            process.wait(grace)
            return
        except ProcessLookupError:
            process.wait()
            return
        except subprocess.TimeoutExpired:
            continue


# --- The X display -----------------------------------------------------------------------------

class Rect(NamedTuple):
    x: int
    y: int
    width: int
    height: int

    @property
    def centre(self):
        return (self.x + self.width // 2, self.y + self.height // 2)

    def moved(self, dx, dy):
        return Rect(self.x + dx, self.y + dy, self.width, self.height)

    def within(self, other):
        return (other.x <= self.x and self.x + self.width <= other.x + other.width
                and other.y <= self.y and self.y + self.height <= other.y + other.height)

    def scaled(self, factor):
        return Rect(round(self.x * factor), round(self.y * factor), round(self.width * factor),
                    round(self.height * factor))

    def __str__(self):
        return "%dx%d at %d,%d" % (self.width, self.height, self.x, self.y)


def centred(position, owner_size, size):
    """Where the program puts a window of client size 'size' centred on its owner, whose frame lies
    at 'position' with a client area of 'owner_size': the position plus half the difference of the
    sizes, divided as C++ divides whole numbers, toward zero (kit::centredOn). Python's floor
    division would put a window larger than its owner by an odd number of pixels one further out."""
    return tuple(p + int((o - s) / 2) for p, o, s in zip(position, owner_size, size))


def run(*command, check=False):
    return subprocess.run(command, capture_output=True, text=True, check=check).stdout


def screen_size():
    info = run("xwininfo", "-root")
    return (int(re.search(r"Width: (\d+)", info).group(1)), int(re.search(r"Height: (\d+)", info).group(1)))


def on_screen(area):
    """The part of 'area' that lies on the screen."""
    width, height = screen_size()
    left, top = max(area.x, 0), max(area.y, 0)
    return Rect(left, top, min(area.x + area.width, width) - left, min(area.y + area.height, height) - top)


def click_at(x, y, button=1):
    """A click at a place on the screen, through XTEST, as a mouse's."""
    run("xdotool", "mousemove", str(x), str(y), "click", str(button))


def keys(*names):
    """Keys through XTEST to the window that has the keyboard focus, as a keyboard's."""
    run("xdotool", "key", "--clearmodifiers", *names)


def same_picture(a, b):
    """Whether two pictures are the same to the pixel (ImageMagick's compare)."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return result.stderr.strip() == "0"


def screenshot(path, area=None):
    """A picture of the screen, or of 'area' of it."""
    crop = ["-crop", f"{area.width}x{area.height}+{area.x}+{area.y}", "+repage"] if area else []
    run("import", "-window", "root", *crop, path)


def visible_windows():
    """The visible windows that have a title, as (id, title). The title is read as window managers
    read it, _NET_WM_NAME before WM_NAME: Qt in the C locale writes WM_NAME's Cyrillic as Latin-1."""
    ids = run("xdotool", "search", "--onlyvisible", "--name", ".").split()
    return [(wid, title) for wid, title in ((wid, run("xdotool", "getwindowname", wid).strip()) for wid in ids)
            if title]


def visible_titles():
    """The titles of the visible windows that have one."""
    return [title for _, title in visible_windows()]


class Window:
    """A top-level X window of the program, and the frame the window manager put around it."""

    def __init__(self, wid):
        self.id = wid

    def __repr__(self):
        return "Window(0x%x)" % int(self.id, 0)

    def __eq__(self, other):
        return isinstance(other, Window) and int(self.id, 0) == int(other.id, 0)

    @classmethod
    def find(cls, title, timeout=10.0, ended=lambda: None):
        """The visible window with exactly this title, once there is one. 'ended' tells why none will
        come (its program has ended, say), and the search stops there."""
        found = wait_until(lambda: [wid for wid, name in visible_windows() if name == title] or ended(), timeout)
        if isinstance(found, str):
            raise NotFound("no window titled %r: %s" % (title, found))
        if not found:
            raise NotFound("no visible window titled %r on the display after %g s; the visible windows: %s"
                           % (title, timeout, listing(repr(t) for t in visible_titles())))
        return cls(found[0])

    def _info(self, *options):
        return run("xwininfo", "-id", self.id, *options)

    def geometry(self):
        """Where the client area lies on the screen."""
        info = self._info()
        if not info:
            raise NotFound("window %s is no longer on the display" % self.id)
        number = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return Rect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                    number("Height"))

    def frame(self):
        """The window manager's frame around the window."""
        match = re.search(r"Parent window id: (0x[0-9a-f]+)", self._info("-children"))
        return Window(match.group(1)) if match else self

    def frame_extents(self):
        """left, right, top, bottom: how far the frame reaches beyond the client area, as the window
        manager says (_NET_FRAME_EXTENTS); None before it has said."""
        values = re.findall(r"\d+", run("xprop", "-id", self.id, "_NET_FRAME_EXTENTS").partition("=")[2])
        return tuple(int(v) for v in values) if len(values) == 4 else None

    def state(self):
        """The window's ICCCM state as the window manager writes it (WM_STATE): "Normal" once it has
        mapped the window, "Iconic" when minimised; None before it manages the window."""
        match = re.search(r"window state: (\w+)", run("xprop", "-id", self.id, "WM_STATE"))
        return match.group(1) if match else None

    def framed(self):
        """The client area and the frame, where the window manager has framed the window: it shows
        it (WM_STATE Normal), has said how far its frame reaches (_NET_FRAME_EXTENTS), and the frame
        lies around the client area by exactly that much. None while it has not."""
        extents = self.frame_extents() if self.state() == "Normal" else None
        if not extents:
            return None
        left, right, top, bottom = extents
        client, frame = self.geometry(), self.frame().geometry()
        around = Rect(client.x - left, client.y - top, client.width + left + right, client.height + top + bottom)
        return (client, frame) if frame == around else None

    def placed(self, timeout=10.0):
        """The client area and the frame once the window manager has framed the window (framed());
        raises NotFound, with what the X server shows, if it has not within 'timeout' s."""
        found = wait_until(self.framed, timeout)
        if not found:
            raise NotFound("the window manager has not framed %r within %g s: WM_STATE %s, frame extents %s, "
                           "client %s, frame %s" % (self, timeout, self.state(), self.frame_extents(),
                                                     self.geometry(), self.frame().geometry()))
        return found

    def viewable(self):
        return "IsViewable" in self._info()

    def resize(self, width, height):
        """Asks for a new size of the client area, as the window manager does when the user drags
        the frame. The program may answer with a size of its own: the caller waits for what it
        expects."""
        run("xdotool", "windowsize", self.id, str(width), str(height))

    def gone(self, timeout=5.0):
        """Whether the window is no longer shown, once it is not (or the time is up)."""
        return wait_until(lambda: not self.viewable(), timeout)

    def activate(self):
        run("xdotool", "windowactivate", "--sync", self.id)

    def ask_for_activation(self):
        """Asks the window manager to activate the window, as a task bar or Alt+Tab does, without
        waiting for this window to be the active one: the window manager may activate another."""
        run("xdotool", "windowactivate", self.id)

    def minimise(self):
        """The window's minimise button: asks the window manager to iconify it."""
        run("xdotool", "windowminimize", self.id)

    def transient_for(self):
        """The window this one belongs to (WM_TRANSIENT_FOR), or None."""
        match = re.search(r"window id # (0x[0-9a-f]+)", run("xprop", "-id", self.id, "WM_TRANSIENT_FOR"))
        return Window(match.group(1)) if match else None

    def active(self):
        """Whether the window manager has made this window the active one."""
        active = run("xdotool", "getactivewindow").strip()
        return bool(active) and int(active) == int(self.id, 0)

    def close_with_alt_f4(self):
        self.activate()
        keys("alt+F4")

    def click_close_button(self):
        """A click on the close button at the right end of the title bar."""
        frame = self.frame().geometry()
        _, right, top, _ = self.frame_extents() or (0, 0, 0, 0)
        size = max(top - 4, 4)
        click_at(frame.x + frame.width - right - size // 2 - 2, frame.y + top // 2)

    def click(self, rect_or_point, button=1):
        """A click on a place in the client area: the centre of a rectangle, or a point; button 3
        is the right one."""
        x, y = rect_or_point.centre if isinstance(rect_or_point, Rect) else rect_or_point
        origin = self.geometry()
        click_at(origin.x + x, origin.y + y, button)

    def screenshot(self, path, area=None):
        """A picture of the client area, or of 'area' of it."""
        if area is not None:
            origin = self.geometry()
            screenshot(path, area.moved(origin.x, origin.y))
        else:
            run("import", "-window", self.id, path)

    def icon_sizes(self):
        return re.findall(r"Icon \((\d+) x \d+\)", run("xprop", "-id", self.id, "_NET_WM_ICON"))

    def title(self):
        """The title as the window manager reads it (_NET_WM_NAME, else WM_NAME)."""
        return run("xdotool", "getwindowname", self.id).strip()


class XServer:
    """An X server of the test's own (Xvfb, the usual screen) with the tests' window manager, for
    a test that takes the display away or must not share it; 'display' is its name. Its logs go to
    'folder'. Stopped when the test ends, if it has not gone away before."""

    OPENBOX_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                  "openbox-rc.xml")

    def __init__(self, folder):
        self.folder = folder
        self.display = None
        self.server = self.window_manager = None

    def _start_server(self, log):
        """Xvfb writes its display number and a newline to a pipe once it takes connections (it
        ends if the pipe closes between the two); None if it ended first (another server took the
        same number at that moment, say)."""
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                        os.environ.get("SCREEN_SIZE", "1280x1024x24"), "-nolisten", "tcp", "-noreset"],
                                       pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            ready, _, _ = select.select([announced], [], [], 20)
            line = announced.readline() if ready else ""
        return ":" + line.strip() if line.endswith("\n") else None

    def __enter__(self):
        missing = missing_tools("Xvfb", "openbox", "xprop")
        if missing:
            raise Unavailable("%s missing (scripts/packages/test.txt)" % ", ".join(missing))
        with open(os.path.join(self.folder, "xvfb.log"), "w") as log:
            for _ in range(3):
                self.display = self._start_server(log)
                if self.display:
                    break
                stop(self.server)
        if not self.display:
            raise RuntimeError("Xvfb did not start; its log is %s" % os.path.join(self.folder, "xvfb.log"))
        with open(os.path.join(self.folder, "openbox.log"), "w") as log:
            self.window_manager = subprocess.Popen(["openbox", "--config-file", self.OPENBOX_CONFIG],
                                                   env=dict(os.environ, DISPLAY=self.display), stdout=log,
                                                   stderr=log, start_new_session=True)
        managed = wait_until(lambda: "window id" in run("xprop", "-display", self.display, "-root",
                                                       "_NET_SUPPORTING_WM_CHECK"), 10)
        if not managed:
            self.__exit__()
            raise RuntimeError("openbox did not take over %s within 10 s" % self.display)
        return self

    def __exit__(self, *exc):
        for process in (self.window_manager, self.server):
            if process is not None:
                stop(process)

    def go_away(self):
        """The X server ends at once, as when it crashes: its clients lose their connection."""
        self.server.kill()
        self.server.wait()


# --- The browser -------------------------------------------------------------------------------

class Browser:
    """A stand-in for the user's browser, first on PATH as xdg-open: it writes down each address it
    is asked to open, one a line."""

    def __init__(self, folder):
        os.makedirs(os.path.join(folder, "bin"), exist_ok=True)
        self.log = os.path.join(folder, "browser.log")
        self.bin = os.path.join(folder, "bin")
        script = os.path.join(self.bin, "xdg-open")
        with open(script, "w") as out:
            out.write('#!/bin/sh\nprintf \'%s\\n\' "$*" >>"$BROWSER_LOG"\n')
        os.chmod(script, 0o755)

    def environment(self):
        return {"PATH": self.bin + os.pathsep + os.environ["PATH"], "BROWSER_LOG": self.log}

    def opened(self):
        try:
            with open(self.log) as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def wait(self, timeout=5.0):
        """What it was asked to open, once it was asked at all."""
        return wait_until(self.opened, timeout)


class BrowserWithEnvironment(Browser):
    """The browser stand-in that also writes down the environment it was started with, as a
    browser started by the calendar would find it."""

    def __init__(self, folder):
        super().__init__(folder)
        self.environment_log = self.log + ".environment"
        with open(os.path.join(self.bin, "xdg-open"), "w") as out:
            out.write('#!/bin/sh\nenv -0 >"$BROWSER_LOG.environment"\nprintf \'%s\\n\' "$*" >>"$BROWSER_LOG"\n')

    # What the shell that stands in for the browser sets by itself.
    SHELL_OWN = {"PWD", "OLDPWD", "SHLVL", "_"}

    def given(self):
        """The environment of the browser's last start, as {name: value}; raises NotFound if it was
        never started."""
        try:
            with open(self.environment_log, "rb") as log:
                entries = log.read().split(b"\0")
        except FileNotFoundError:
            raise NotFound("the browser was never started (no %s)" % self.environment_log) from None
        return dict(os.fsdecode(entry).partition("=")[::2] for entry in entries if entry)

    def differences(self, expected):
        """How the environment of the browser's last start differs from 'expected', beyond what its
        shell sets, for a message; empty when it does not."""
        given = {name: value for name, value in self.given().items() if name not in self.SHELL_OWN}
        expected = {name: value for name, value in expected.items() if name not in self.SHELL_OWN}
        return "; ".join(["%s missing" % name for name in sorted(expected.keys() - given.keys())]
                         + ["%s=%r added" % (name, given[name]) for name in sorted(given.keys() - expected.keys())]
                         + ["%s=%r, not %r" % (name, given[name], expected[name])
                            for name in sorted(given.keys() & expected.keys()) if given[name] != expected[name]])


# --- The program -------------------------------------------------------------------------------

class Program:
    """The real program, started as a user would start it (through 'wrapper', e.g. strace, when
    given), with the browser stand-in and, when 'accessible', on the accessibility bus. 'env'
    holds the variables that differ from the tests' own; None for one removes it."""

    def __init__(self, executable=None, args=(), env=None, browser=None, accessible=False, wrapper=(),
                 stderr=None, cwd=None, qt_platform="xcb"):
        self.environment = dict(os.environ)
        # Qt's platform plugin; None for a program that brings its own (the Windows one).
        self.environment.pop("QT_QPA_PLATFORM", None)
        if qt_platform:
            self.environment["QT_QPA_PLATFORM"] = qt_platform
        if browser is not None:
            self.environment.update(browser.environment())
        if accessible:
            self.environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        for name, value in (env or {}).items():
            if value is None:
                self.environment.pop(name, None)
            else:
                self.environment[name] = value
        self.command = [*wrapper, executable or setting("LUNAR_PROGRAM"), *args]
        self.stderr = stderr
        self.cwd = cwd
        self.process = None

    @property
    def scale(self):
        """The factor between Qt's device-independent pixels and the screen's."""
        return float(self.environment.get("QT_SCALE_FACTOR", "1"))

    def __enter__(self):
        self.log = open(self.stderr, "w") if self.stderr else None
        # A group of its own, so that stopping it stops whatever a wrapper started too: strace,
        # for one, lets its program run on when it is told to end.
        self.process = subprocess.Popen(self.command, env=self.environment, stderr=self.log, cwd=self.cwd,
                                        start_new_session=True)
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        """Ends the program, and anything started with it, if it still runs."""
        if self.process.poll() is None:
            self._signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self._signal(signal.SIGKILL)
                self.process.wait()
        # What the program or its wrapper left behind in its group.
        self._signal(signal.SIGKILL)
        if self.log:
            self.log.close()
            self.log = None

    def _signal(self, number):
        try:
            os.killpg(self.process.pid, number)
        except ProcessLookupError:
            pass

    def processes(self):
        """The process started and all its descendants (the program itself under a wrapper)."""
        parents = {}
        for stat in glob.glob("/proc/[0-9]*/stat"):
            try:
                with open(stat) as f:
                    fields = f.read().rpartition(")")[2].split()
            except OSError:
                continue
            parents.setdefault(int(fields[1]), []).append(int(stat.split("/")[2]))
        found, todo = set(), [self.process.pid]
        while todo:
            pid = todo.pop()
            found.add(pid)
            todo.extend(child for child in parents.get(pid, ()) if child not in found)
        return found

    def main_window(self, timeout=20.0):
        return Window.find(TITLE, timeout, self._ended)

    def about_window(self, timeout=10.0):
        return Window.find(ABOUT_TITLE, timeout, self._ended)

    def _ended(self):
        status = self.process.poll()
        return None if status is None else "the program ended with status %d" % status

    def exit_status(self, timeout=10.0):
        """The exit status once the program has ended, or None if it still runs when the time is
        up."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None


# --- Message buses in a bad state --------------------------------------------------------------

def dbus_address(path):
    """The D-Bus address of a unix socket, its path escaped as the address syntax wants: every byte
    but letters, digits and -_/.\\* as %XX."""
    plain = re.compile(rb"[-0-9A-Za-z_/.\\*]")
    return "unix:path=" + "".join(chr(byte) if plain.fullmatch(bytes([byte])) else "%%%02x" % byte
                                  for byte in os.fsencode(path))


class SilentBus:
    """A frozen session bus, as a stopped or overloaded dbus-daemon is one: a socket that takes
    every connection and never says a word. It lies in a folder of its own, 'folder', as 'bus',
    where a session's runtime folder keeps its bus; 'address' is its D-Bus address. 'connections'
    counts those taken so far.

    With 'full', it takes none, and its queue of connections is full, as that of a daemon stopped
    long ago: a client's connect() itself waits, for ever."""

    def __init__(self, full=False):
        self.full = full

    def __enter__(self):
        # A short path: socket paths must fit in 108 bytes.
        self.folder = tempfile.mkdtemp(prefix="lunar-bus.")
        self.path = os.path.join(self.folder, "bus")
        self.address = dbus_address(self.path)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.taken, self.queued = [], []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._take, daemon=True)
        if self.full:
            self.listener.listen(0)
            while len(self.queued) < 100:
                waiting = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                waiting.setblocking(False)
                self.queued.append(waiting)
                try:
                    waiting.connect(self.path)
                except BlockingIOError:
                    break
            else:
                raise RuntimeError("the queue of %s is not full after 100 connections" % self.path)
        else:
            self.listener.listen(16)
            self.listener.settimeout(0.1)
            self.thread.start()
        return self

    def _take(self):
        while not self.stopping.is_set():
            try:
                self.taken.append(self.listener.accept()[0])
            except TimeoutError:
                pass

    @property
    def connections(self):
        return len(self.taken)

    def __exit__(self, *exc):
        self.stopping.set()
        if self.thread.is_alive():
            self.thread.join()
        for connection in [self.listener, *self.taken, *self.queued]:
            connection.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class StuckAccessibilityBus:
    """A session bus of its own (dbus-daemon) on which a stand-in holds org.a11y.Bus, the name
    through which programs find the accessibility bus, and never answers its GetAddress: an
    accessibility bus that hangs. 'address' is the session bus's; the logs go to 'folder'."""

    STANDIN = """
import sys
from gi.repository import Gio, GLib
node = Gio.DBusNodeInfo.new_for_xml(
    "<node><interface name='org.a11y.Bus'><method name='GetAddress'><arg type='s' direction='out'/>"
    "</method></interface></node>")
held = []
bus = Gio.DBusConnection.new_for_address_sync(
    sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
bus.register_object("/org/a11y/bus", node.interfaces[0], lambda *call: held.append(call[-1]), None, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.a11y.Bus", 4)), None, Gio.DBusCallFlags.NONE, -1)
GLib.MainLoop().run()
"""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []

    def _send(self, destination, path, method, *arguments, timeout=2000):
        return subprocess.run(["dbus-send", "--bus=" + self.address, "--print-reply", "--reply-timeout=%d" % timeout,
                               "--dest=" + destination, path, method, *arguments], capture_output=True, text=True)

    def __enter__(self):
        missing = missing_tools("dbus-daemon", "dbus-send")
        if missing:
            raise Unavailable("%s missing (scripts/packages/test.txt)" % ", ".join(missing))
        self.log = log = open(os.path.join(self.folder, "bus.log"), "w")
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                                  stderr=log, text=True, start_new_session=True)
        self.processes.append(daemon)
        ready, _, _ = select.select([daemon.stdout], [], [], 10)
        self.address = daemon.stdout.readline().strip() if ready else ""
        if not self.address:
            self.__exit__()
            raise RuntimeError("dbus-daemon gave no address within 10 s; its log is %s" % log.name)
        self.processes.append(subprocess.Popen([sys.executable, "-c", self.STANDIN, self.address], stderr=log,
                                               start_new_session=True))
        held = wait_until(lambda: "true" in self._send("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus.NameHasOwner",
                                                       "string:org.a11y.Bus").stdout)
        answer = self._send("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress", timeout=300)
        if not held or "NoReply" not in answer.stderr:
            self.__exit__()
            raise RuntimeError("the stand-in for org.a11y.Bus %s; its log is %s"
                               % ("answered GetAddress: " + answer.stdout if held else "took no name", log.name))
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            stop(process)
            if process.stdout:
                process.stdout.close()
        self.log.close()


class SlowBus:
    """A healthy session bus that is slow to let clients in, as one is while a desktop logs in: a
    real dbus-daemon of its own with the session bus's configuration, behind a proxy that holds
    back everything the bus sends a client until 'delay' seconds after the client connected, and
    passes everything on at once after that. 'address' is the proxy's, the session bus the program
    is given; 'connections' counts the clients it has taken.

    The daemon starts at-spi2-core's accessibility bus, as a desktop's session does, before any
    client comes: 'accessibility_address' is that bus's. The daemon runs without DISPLAY, so the
    launcher writes the accessibility bus's address on no X display: a program finds it through
    the slow session bus or not at all. The buses' sockets lie in a folder of their own, the
    runtime folder of the daemon and what it starts; the logs go to 'folder'."""

    def __init__(self, folder, delay):
        self.folder_for_logs = folder
        self.delay = delay
        self.processes = []
        self.sockets = []
        self.stopping = threading.Event()
        self.taken = 0

    def _daemon_call(self, destination, path, method, timeout=2000):
        return subprocess.run(["dbus-send", "--bus=" + self.daemon_address, "--print-reply=literal",
                               "--reply-timeout=%d" % timeout, "--dest=" + destination, path, method],
                              capture_output=True, text=True)

    def __enter__(self):
        missing = missing_tools("dbus-daemon", "dbus-send", "/usr/libexec/at-spi-bus-launcher")
        if missing:
            raise Unavailable("%s missing (scripts/packages/test.txt)" % ", ".join(missing))
        # A short path: socket paths must fit in 108 bytes.
        self.folder = tempfile.mkdtemp(prefix="lunar-bus.")
        self.log = open(os.path.join(self.folder_for_logs, "slow-bus.log"), "w")
        # The launcher puts its bus in the runtime folder: one of the bus's own.
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS")}
        environment["XDG_RUNTIME_DIR"] = self.folder
        daemon_path = os.path.join(self.folder, "daemon")
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=" + dbus_address(daemon_path),
                                   "--print-address=1"], stdout=subprocess.PIPE, stderr=self.log, text=True,
                                  env=environment, start_new_session=True)
        self.processes.append(daemon)
        ready, _, _ = select.select([daemon.stdout], [], [], 10)
        self.daemon_address = daemon.stdout.readline().strip() if ready else ""
        if not self.daemon_address:
            self.__exit__()
            raise RuntimeError("dbus-daemon gave no address within 10 s; its log is %s" % self.log.name)
        # The daemon starts the launcher on the first request for its name.
        answer = wait_until(lambda: self._daemon_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"))
        self.accessibility_address = answer.stdout.strip() if answer.returncode == 0 else ""
        if not self.accessibility_address:
            self.__exit__()
            raise Unavailable("the accessibility bus did not start behind the slow bus (at-spi2-core): %s"
                              % answer.stderr.strip())
        self.daemon_path = daemon_path
        self.path = os.path.join(self.folder, "bus")
        self.address = dbus_address(self.path)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(16)
        self.listener.settimeout(0.1)
        self.thread = threading.Thread(target=self._take, daemon=True)
        self.thread.start()
        return self

    def _take(self):
        while not self.stopping.is_set():
            try:
                client = self.listener.accept()[0]
            except TimeoutError:
                continue
            release = time.monotonic() + self.delay
            self.taken += 1
            bus = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            bus.connect(self.daemon_path)
            self.sockets += [client, bus]
            threading.Thread(target=self._forward, args=(client, bus, 0), daemon=True).start()
            threading.Thread(target=self._forward, args=(bus, client, release), daemon=True).start()

    @staticmethod
    def _forward(source, target, release):
        """Passes on what 'source' sends to 'target', none of it before the moment 'release'; ends
        both ways when either side does."""
        time.sleep(max(0.0, release - time.monotonic()))
        try:
            while data := source.recv(65536):
                target.sendall(data)
        except OSError:
            pass
        for end in (source, target):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    @property
    def connections(self):
        return self.taken

    def __exit__(self, *exc):
        self.stopping.set()
        if getattr(self, "thread", None) is not None:
            self.thread.join()
            self.listener.close()
        for end in self.sockets:
            end.close()
        # The launcher, its accessibility bus and registry belong to the daemon's group.
        for process in reversed(self.processes):
            stop(process)
            if process.stdout:
                process.stdout.close()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


# --- The program's own layout ------------------------------------------------------------------

class Layout(dict):
    """{"FrmMain.Button1": Rect, "FrmMain.ListBoxLeft[4]": Rect, ...}; a name the probe did not
    print raises NotFound."""

    def __missing__(self, name):
        raise NotFound("the layout probe printed no component %r; it printed: %s" % (name, listing(self)))


def layout(env=None):
    """Where the program lays out its named components in this environment, from its layout
    probe, in the screen's pixels relative to each window's client area."""
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", **(env or {}))
    probe = setting("LUNAR_PROBE")
    result = subprocess.run([probe], env=environment, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("the layout probe %s failed with status %d: %s" % (probe, result.returncode,
                                                                              result.stderr.strip()))
    places = Layout()
    for line in result.stdout.splitlines():
        name, *numbers = line.split()
        places[name] = Rect(*map(int, numbers))
    return places


# --- Accessibility (AT-SPI) --------------------------------------------------------------------

def require_pyatspi():
    """python3-pyatspi, which reads an accessibility bus as a screen reader does; Unavailable
    without it."""
    global pyatspi
    try:
        import pyatspi
    except ImportError:
        raise Unavailable("python3-pyatspi is missing (run the tests with Debian's /usr/bin/python3)")


def start_accessibility_bus():
    """at-spi2-core's accessibility bus, which the session bus starts on the first request for
    org.a11y.Bus, as on a desktop, and keeps for the rest of the session. Qt finds it that way;
    it must not be handed AT_SPI_BUS_ADDRESS."""
    require_pyatspi()
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    ready = wait_until(lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0, 5)
    if not ready:
        raise Unavailable("the accessibility bus did not start (at-spi2-core)")


class Accessible:
    """A node of the program's accessibility tree, as a screen reader sees it."""

    def __init__(self, node, program):
        self.node = node
        self.program = program

    @property
    def name(self):
        return self.node.name

    @property
    def description(self):
        return self.node.description

    def __str__(self):
        return describe(self.node)

    def children(self):
        return [Accessible(self.node.getChildAtIndex(i), self.program) for i in range(self.node.childCount)]

    def find(self, role, name=None, timeout=10.0, description=None):
        """The first node below this one with the role ("push button", "list item"...; or any of a
        tuple of roles) and, when given, the name and the description, once there is one."""
        roles = role if isinstance(role, tuple) else (role,)
        found = wait_until(lambda: next((node for node in descendants(self.node) if node.getRoleName() in roles
                                         and (name is None or node.name == name)
                                         and (description is None or node.description == description)), None),
                           timeout)
        if found is None:
            wanted = (" or ".join(roles) + ("" if name is None else " named %r" % name)
                      + ("" if description is None else " described as %r" % description))
            raise NotFound("no %s below %s after %g s; below it: %s"
                           % (wanted, self, timeout, listing(describe(node) for node in descendants(self.node))))
        return Accessible(found, self.program)

    def rect(self):
        """Where the node lies on the screen, in the screen's pixels (Qt 6.4 reports
        device-independent pixels over AT-SPI)."""
        extents = self.node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return Rect(extents.x, extents.y, extents.width, extents.height).scaled(self.program.scale)

    def click(self):
        click_at(*self.rect().centre)

    def text(self):
        return self.node.queryText().getText(0, -1)

    def actions(self):
        """The names of the node's accessibility actions ("Press", "SetFocus"...)."""
        action = self.node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]

    def do_action(self, name):
        """Performs the node's accessibility action of that name, as switch access and voice
        control do."""
        names = self.actions()
        if name not in names:
            raise NotFound("%s offers no action %r; it offers %s" % (self, name, listing(repr(n) for n in names)))
        self.node.queryAction().doAction(names.index(name))

    def press(self):
        self.do_action("Press")

    def focused(self):
        """Whether the node has the keyboard focus, as a screen reader is told."""
        return self.node.getState().contains(pyatspi.STATE_FOCUSED)


def descendants(node, depth=30):
    """The nodes below 'node', depth first."""
    for i in range(node.childCount if node is not None and depth > 0 else 0):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child, depth - 1)


def describe(node):
    try:
        return "%s %r" % (node.getRoleName(), node.name)
    except Exception as error:  # a node whose program has gone
        return "a node that no longer answers (%s)" % error


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)) if app is not None]


def accessible_program(program, timeout=20.0):
    """The program's root node on the accessibility bus, once it is there: named lunar-calendar
    and run by the process started (or, under a wrapper, one of its descendants)."""
    def find():
        pids = program.processes()
        return next((app for app in applications() if app.name == "lunar-calendar"
                     and app.get_process_id() in pids), None)
    app = wait_until(find, timeout)
    if app is None:
        raise NotFound("lunar-calendar (process %d) is not on the accessibility bus after %g s; the bus has: %s"
                       % (program.process.pid, timeout,
                          listing("%r (process %d)" % (a.name, a.get_process_id()) for a in applications())))
    return Accessible(app, program)


def handled_so_far(text_box, window):
    """Waits until the program has handled every input sent so far: a key typed into 'text_box'
    (an Accessible editable text) after them shows there, input being handled in order. Ends early
    when 'window' has gone. Returns whether the key showed."""
    before = text_box.text()
    text_box.click()
    keys("x")
    wait_until(lambda: text_box.text() != before or not window.viewable())
    return text_box.text() != before


def listen(event_type):
    """From now on, collects the names of the nodes that raise accessibility events of a type;
    pump_until() delivers them."""
    heard = []
    pyatspi.Registry.registerEventListener(
        lambda event: heard.append(event.source.name if event.source is not None else None), event_type)
    return heard


def pump_until(condition, timeout=5.0):
    """Delivers the accessibility events that arrive until condition() holds. They come in through
    GLib's main loop, which nothing else runs here."""
    from gi.repository import GLib
    context = GLib.MainContext.default()

    def delivered():
        while context.iteration(False):
            pass
        return condition()
    return wait_until(delivered, timeout)


class ProgramElsewhere:
    """A program known only by its processes and scale: what accessible_program() and Accessible
    need of one, for a reader in a process of its own."""

    class Process(NamedTuple):
        pid: int

    def __init__(self, pids, scale):
        self.pids = set(pids)
        self.scale = scale
        self.process = self.Process(min(self.pids))

    def processes(self):
        return self.pids


def read_calendar(pids, scale, day):
    """What a screen reader finds of the calendar run by one of 'pids' on the accessibility bus this
    process reads: its windows, and the advice as it reads before and after a click on day 'day' in
    the day list. Raises NotFound for what is missing, the application itself first."""
    require_pyatspi()
    import calendar_facts as facts
    app = accessible_program(ProgramElsewhere(pids, scale))
    window = app.find("frame", TITLE)
    advice = window.find("label", description=facts.ADVICE_HEADING)
    before = advice.name
    window.find("list", facts.DAY_LIST).find("list item", str(day)).click()
    wait_until(lambda: advice.name != before, 5)
    return {"windows": [str(child) for child in app.children()], "before": before, "after": advice.name}


READER = """
import json, sys
import driver
try:
    print(json.dumps(driver.read_calendar(*json.loads(sys.argv[1]))))
except driver.NotFound as missing:
    sys.exit(str(missing))
"""


def read_calendar_elsewhere(accessibility_address, program, day, timeout=60):
    """read_calendar() for 'program', by a reader in a process of its own that reads the
    accessibility bus at 'accessibility_address': AT-SPI's library keeps the first accessibility
    bus a process reaches for as long as the process runs, and this one may have reached another.
    Raises NotFound with what the reader missed."""
    environment = dict(os.environ, AT_SPI_BUS_ADDRESS=accessibility_address, NO_AT_BRIDGE="1",
                       PYTHONPATH=os.pathsep.join(filter(None, [os.path.dirname(os.path.abspath(__file__)),
                                                                os.environ.get("PYTHONPATH")])))
    arguments = json.dumps([sorted(program.processes()), program.scale, day])
    try:
        result = subprocess.run([sys.executable, "-c", READER, arguments], env=environment, capture_output=True,
                                text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise NotFound("the reader of %s found nothing within %g s" % (accessibility_address, timeout)) from None
    if result.returncode != 0:
        raise NotFound(result.stderr.strip() or "the reader ended with status %d" % result.returncode)
    return json.loads(result.stdout)


# --- A screen reader ---------------------------------------------------------------------------

class ScreenReader:
    """Debian's screen reader Orca, running beside the program on the accessibility bus with a home
    of its own, its speech going into a file instead of a sound card (speech/lunar_speech.py): what
    a blind user would hear, an utterance at a time, as it is said.

    Orca writes its complete default settings on its first run; of those, only the speech back end
    is changed (Orca stalls on a partial settings file, and on speech-dispatcher without a sound
    card).

    Orca's own account of the events it took and what it made of them goes into a debug file
    beside the speech, for click_taken_silently()."""

    SPEECH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "speech")

    def __init__(self, folder):
        self.home = os.path.join(folder, "orca-home")
        self.log = os.path.join(folder, "speech.log")
        self.debug = os.path.join(folder, "orca-debug.log")
        self.settings = os.path.join(self.home, ".local", "share", "orca", "user-settings.conf")
        self.process = None

    def _start(self, debug=False):
        environment = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                           XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                           XDG_CACHE_HOME=os.path.join(self.home, ".cache"), PYTHONPATH=self.SPEECH,
                           LUNAR_SPEECH_LOG=self.log, NO_AT_BRIDGE="1")
        environment.pop("AT_SPI_BUS_ADDRESS", None)
        debugging = ["--debug-file=" + self.debug] if debug else []
        return subprocess.Popen(["orca", "--replace", *debugging], env=environment, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(os.path.dirname(self.log), "orca.log"), "a"),
                                start_new_session=True)

    def _complete_settings(self):
        try:
            with open(self.settings) as f:
                return json.load(f).get("general")
        except (OSError, ValueError):
            return None

    def __enter__(self):
        if shutil.which("orca") is None:
            raise Unavailable("Debian's screen reader orca is missing (scripts/packages/test.txt)")
        os.makedirs(self.home, exist_ok=True)
        first = self._start()
        written = wait_until(self._complete_settings, 30)
        stop(first)
        if not written:
            raise Unavailable("Orca wrote no settings in %s within 30 s" % self.settings)
        with open(self.settings) as f:
            settings = json.load(f)
        settings["general"]["speechServerFactory"] = "lunar_speech"
        settings["general"]["speechServerInfo"] = None
        with open(self.settings, "w") as f:
            json.dump(settings, f, indent=4)
        open(self.log, "w").close()
        self.process = self._start(debug=True)
        if not wait_until(lambda: self.heard(), 30):
            stop(self.process)
            raise Unavailable("Orca said nothing within 30 s of its start (see orca.log beside %s)" % self.log)
        return self

    def __exit__(self, *exc):
        stop(self.process)

    def heard(self, since=0, until=None):
        """What Orca said between two marks (from the start, to now), as (kind, text): kind is
        "speak" for speech, "key" for the echo of a key."""
        with open(self.log, encoding="utf-8") as log:
            lines = log.read().splitlines()
        return [tuple(line.split("\t", 2)[1:]) for line in lines[since:until]]

    def spoken(self, since=0, until=None):
        """The speech between two marks: each utterance's text."""
        return [text for kind, text in self.heard(since, until) if kind == "speak"]

    def mark(self):
        """Where what is said from now on begins, for heard(since=...) and wait_for()."""
        return len(self.heard())

    def debug_mark(self):
        """Where Orca's debug account of what happens from now on begins, for
        click_taken_silently()."""
        return os.path.getsize(self.debug)

    def click_taken_silently(self, since, name, words, timeout=10.0):
        """Whether Orca, since the debug mark 'since', took a mouse press on the item 'name' as a
        press on the object that already had the focus, and then received that item's focus event
        carrying 'words' as its description. Orca 43 moves its focus to a pressed object without a
        word when the object is focused by the time it looks at it; the program's own focus event
        then changes nothing for Orca, and it stays silent. Whether it looks before or after the
        program has moved its focus is a race between the two processes."""
        focus = "locusOfFocus: [list item | %s]" % name

        def taken():
            with open(self.debug, "rb") as log:
                log.seek(since)
                text = log.read().decode("utf-8", errors="replace")
            press = re.search(r"vvvvv PROCESS OBJECT EVENT mouse:button:1p vvvvv(.*?)\^\^\^\^\^", text, re.S)
            event = re.search(r"OBJECT EVENT: object:state-changed:focused \(1, 0, \[list item \| %s\]\)"
                              r"\n.*?\n\s*description='([^']*)'" % re.escape(name), text, re.S)
            return bool(press and focus in press.group(1) and event and event.group(1) == words)
        return bool(wait_until(taken, timeout))

    def wait_for(self, *texts, since=0, timeout=10.0, when=None):
        """Waits until Orca has said every one of 'texts', in this order, within one utterance or
        across several, since the mark 'since'; returns the mark just after the utterance that
        ended the last of them. Raises NotFound saying what was heard instead when the time is up,
        and 'when' it should have been said."""
        def said():
            heard = self.heard(since)
            # Every utterance, and where it ends in all that was said, joined.
            speech, ends = "", []
            for kind, text in heard:
                if kind == "speak":
                    speech += text + "\n"
                ends.append(len(speech))
            position = 0
            for text in texts:
                found = speech.find(text, position)
                if found < 0:
                    return None
                position = found + len(text)
            return since + next(i + 1 for i, end in enumerate(ends) if end >= position)
        found = wait_until(said, timeout)
        if found is None:
            raise NotFound("%sOrca did not say %s within %g s; it said: %s"
                           % (when + ": " if when else "", " then ".join(repr(t) for t in texts), timeout,
                              " | ".join(self.spoken(since)) or "nothing"))
        return found
