# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Message buses in a bad state, for the tests of a broken desktop (broken_desktop.py, and the
Wayland test's frozen bus): a session bus that never answers, an accessibility bus whose GetAddress
never returns, a healthy bus slow to let clients in."""

import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from driver.errors import Unavailable, missing_tools
from driver.waiting import stop, wait_until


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

    STANDIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers", "stuck_accessibility_bus.py")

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
        self.processes.append(subprocess.Popen([sys.executable, self.STANDIN, self.address], stderr=log,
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

