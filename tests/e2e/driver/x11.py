# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The X display: where windows lie and how the window manager framed them, pictures of the
screen, clicks and keys as a mouse's and a keyboard's (through XTEST), and an X server of a test's
own."""

import os
import re
import select
import subprocess
from typing import NamedTuple

from .errors import NotFound, Unavailable, listing, missing_tools
from .waiting import run, stop, wait_until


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

    OPENBOX_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts",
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

