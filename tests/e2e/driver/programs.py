# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What the tests start: the real program, the stand-ins for the browser, and the program's layout
probe, which says where the program lays out its components."""

import glob
import os
import signal
import subprocess

from calendar_facts import ABOUT_TITLE, TITLE

from .errors import NotFound, listing, setting
from .waiting import wait_until
from .x11 import Rect, Window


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

