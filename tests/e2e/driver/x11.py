# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The X display: where windows lie and how the window manager framed them, read from the X server
through python3-xlib; pictures of the screen (ImageMagick); clicks and keys as a mouse's and a
keyboard's, through XTEST, and requests to the window manager, both through xdotool; and an X
server of a test's own."""

import os
import select
import shlex
import subprocess
from typing import NamedTuple

from .errors import NotFound, Unavailable, listing, missing_tools
from .waiting import run, stop, wait_until

try:
    from Xlib import X, Xatom, display as xdisplay, error as xerror
except ImportError:
    xdisplay = None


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


def require_xlib():
    """python3-xlib, through which the X server is asked about its windows; Unavailable without
    it."""
    if xdisplay is None:
        raise Unavailable("python3-xlib is missing (scripts/packages/test.txt)")


# A connection to each X display asked so far, by its name.
_connections = {}


def connection(name=None):
    """The connection to the X display 'name' (DISPLAY's by default), opened on the first
    question and kept for the next."""
    require_xlib()
    name = name or os.environ.get("DISPLAY")
    if not name:
        raise Unavailable("no X display (run the tests through scripts/with-display.sh)")
    if name not in _connections:
        _connections[name] = xdisplay.Display(name)
    return _connections[name]


def disconnect(name):
    """Forgets the connection to the display 'name', whose server is going or has gone: another
    server may take the same name later."""
    display = _connections.pop(name, None)
    if display is not None:
        try:
            display.close()
        except (OSError, xerror.ConnectionClosedError):
            pass


def _root():
    return connection().screen().root


def _atom(name):
    return connection().intern_atom(name)


def screen_size():
    geometry = _root().get_geometry()
    return (geometry.width, geometry.height)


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


def _children(window):
    try:
        return window.query_tree().children
    except xerror.XError:  # gone since its parent was asked
        return []


def _title(window):
    """The title as window managers read it, _NET_WM_NAME before WM_NAME: Qt in the C locale writes
    WM_NAME's Cyrillic as Latin-1."""
    name = window.get_full_property(_atom("_NET_WM_NAME"), _atom("UTF8_STRING"))
    if name is not None and name.value:
        return name.value.decode("utf-8", errors="replace")
    return window.get_wm_name() or ""


def _visible_title(window):
    """The title of a viewable window; None for one that is not viewable or has gone."""
    try:
        return _title(window) if window.get_attributes().map_state == X.IsViewable else None
    except xerror.XError:
        return None


def visible_windows(below=None):
    """The visible windows that have a title, as (id, title), in the order xdotool's search finds
    them: the children of a window, then the windows below each child in turn."""
    found = []
    children = _children(below or _root())
    for child in children:
        title = _visible_title(child)
        if title:
            found.append((child.id, title))
    for child in children:
        found += visible_windows(child)
    return found


def visible_titles():
    """The titles of the visible windows that have one."""
    return [title for _, title in visible_windows()]


class Window:
    """A top-level X window of the program, and the frame the window manager put around it. Its id
    is a number, or a number written out as X tools write them ("0x1a00003", "27262979")."""

    def __init__(self, wid):
        self.id = int(wid, 0) if isinstance(wid, str) else wid

    def __repr__(self):
        return "Window(0x%x)" % self.id

    def __eq__(self, other):
        return isinstance(other, Window) and self.id == other.id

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

    @property
    def _x(self):
        return connection().create_resource_object("window", self.id)

    def _property(self, name, kind=None):
        """The values of one of the window's properties (of the type 'kind', by default any); None
        where it has none, or has gone."""
        try:
            found = self._x.get_full_property(_atom(name), X.AnyPropertyType if kind is None else kind)
        except xerror.XError:
            return None
        return None if found is None else found.value

    def geometry(self):
        """Where the client area lies on the screen (as xwininfo's "Absolute upper-left")."""
        try:
            size = self._x.get_geometry()
            place = _root().translate_coords(self._x, -size.border_width, -size.border_width)
        except xerror.XError:
            raise NotFound("window %r is no longer on the display" % self) from None
        return Rect(place.x, place.y, size.width, size.height)

    def frame(self):
        """The window manager's frame around the window: the window it put this one in."""
        try:
            return Window(self._x.query_tree().parent.id)
        except xerror.XError:
            return self

    def below(self):
        """The windows inside this one, each followed by those inside it."""
        found = []
        for child in _children(self._x):
            found += [Window(child.id), *Window(child.id).below()]
        return found

    def frame_extents(self):
        """left, right, top, bottom: how far the frame reaches beyond the client area, as the window
        manager says (_NET_FRAME_EXTENTS); None before it has said."""
        values = self._property("_NET_FRAME_EXTENTS")
        return tuple(values) if values is not None and len(values) == 4 else None

    # The ICCCM's window states.
    STATES = {0: "Withdrawn", 1: "Normal", 3: "Iconic"}

    def state(self):
        """The window's ICCCM state as the window manager writes it (WM_STATE): "Normal" once it has
        mapped the window, "Iconic" when minimised; None before it manages the window."""
        values = self._property("WM_STATE")
        return self.STATES.get(values[0], str(values[0])) if values else None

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
        try:
            return self._x.get_attributes().map_state == X.IsViewable
        except xerror.XError:
            return False

    def resize(self, width, height):
        """Asks for a new size of the client area, as the window manager does when the user drags
        the frame. The program may answer with a size of its own: the caller waits for what it
        expects."""
        run("xdotool", "windowsize", str(self.id), str(width), str(height))

    def gone(self, timeout=5.0):
        """Whether the window is no longer shown, once it is not (or the time is up)."""
        return wait_until(lambda: not self.viewable(), timeout)

    def activate(self):
        run("xdotool", "windowactivate", "--sync", str(self.id))

    def ask_for_activation(self):
        """Asks the window manager to activate the window, as a task bar or Alt+Tab does, without
        waiting for this window to be the active one: the window manager may activate another."""
        run("xdotool", "windowactivate", str(self.id))

    def minimise(self):
        """The window's minimise button: asks the window manager to iconify it."""
        run("xdotool", "windowminimize", str(self.id))

    def transient_for(self):
        """The window this one belongs to (WM_TRANSIENT_FOR), or None."""
        values = self._property("WM_TRANSIENT_FOR", Xatom.WINDOW)
        return Window(values[0]) if values else None

    def active(self):
        """Whether the window manager has made this window the active one (_NET_ACTIVE_WINDOW)."""
        active = _root().get_full_property(_atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return active is not None and len(active.value) > 0 and active.value[0] == self.id

    def focus(self):
        """Where the keyboard focus is, in words: on this window (or a window inside it, or its
        frame), or elsewhere; and which window the window manager names the active one."""
        focus = connection().get_input_focus().focus
        active = _root().get_full_property(_atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        active = "0x%x" % active.value[0] if active is not None and len(active.value) else "none"
        if isinstance(focus, int):
            where = {X.NONE: "nowhere", X.PointerRoot: "wherever the pointer is"}.get(focus, str(focus))
        else:
            where, inside = "on 0x%x, outside %r" % (focus.id, self), {self.id, self.frame().id}
            window = focus
            try:
                while window.id and window.id != window.query_tree().root.id:
                    if window.id in inside:
                        where = "on %r" % self if focus.id == self.id else "inside %r" % self
                        break
                    window = window.query_tree().parent
            except xerror.XError:
                where = "on 0x%x, which has gone" % focus.id
        return "the keyboard focus %s, the active window %s" % (where, active)

    def close_with_alt_f4(self):
        """Alt+F4, once the window manager has made the window the active one; returns where the
        focus was when the keys went (focus())."""
        self.activate()
        where = self.focus()
        keys("alt+F4")
        return where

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
            run("import", "-window", str(self.id), path)

    def icon_sizes(self):
        """The widths of the window's icons (_NET_WM_ICON: each icon's width and height, then its
        pixels)."""
        values, widths = self._property("_NET_WM_ICON", Xatom.CARDINAL) or [], []
        start = 0
        while start + 2 <= len(values):
            width, height = values[start], values[start + 1]
            widths.append(width)
            start += 2 + width * height
        return widths

    def title(self):
        """The title as the window manager reads it (_NET_WM_NAME, else WM_NAME)."""
        try:
            return _title(self._x)
        except xerror.XError:
            return ""

    def process(self):
        """The process id the window names as its owner's (_NET_WM_PID), or None."""
        values = self._property("_NET_WM_PID", Xatom.CARDINAL)
        return values[0] if values else None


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
        require_xlib()
        missing = missing_tools("Xvfb", "openbox")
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
        # openbox manages windows once it runs its start-up command, not as soon as it names its
        # check window on the root: a window mapped in between stays unmapped until some later
        # event reaches openbox (scripts/with-display.sh waits the same way).
        started = os.path.join(self.folder, "openbox-started")
        if os.path.exists(started):
            os.remove(started)
        with open(os.path.join(self.folder, "openbox.log"), "w") as log:
            self.window_manager = subprocess.Popen(["openbox", "--config-file", self.OPENBOX_CONFIG,
                                                    "--startup", shlex.join(["touch", started])],
                                                   env=dict(os.environ, DISPLAY=self.display), stdout=log,
                                                   stderr=log, start_new_session=True)
        wait_until(lambda: os.path.exists(started) or self.window_manager.poll() is not None, 10)
        if not os.path.exists(started):
            ended = self.window_manager.poll() is not None
            how = "ended before it took over" if ended else "did not take over within 10 s"
            self.__exit__()
            raise RuntimeError("openbox on %s %s; its log is %s"
                               % (self.display, how, os.path.join(self.folder, "openbox.log")))
        return self

    def __exit__(self, *exc):
        if self.display:
            disconnect(self.display)
        for process in (self.window_manager, self.server):
            if process is not None:
                stop(process)

    def go_away(self):
        """The X server ends at once, as when it crashes: its clients lose their connection."""
        disconnect(self.display)
        self.server.kill()
        self.server.wait()

