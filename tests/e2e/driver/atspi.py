# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The program's accessibility tree over AT-SPI, read as a screen reader reads it, through
python3-pyatspi: nodes found by role and name, their places, actions and states, the events they
raise, and a reader in a process of its own for an accessibility bus this process does not read."""

import json
import os
import subprocess
import sys
from typing import NamedTuple

import calendar_facts as facts

from .errors import NotFound, Unavailable, listing
from .waiting import wait_until
from .x11 import Rect, click_at, keys


def require_pyatspi():
    """python3-pyatspi, which reads an accessibility bus as a screen reader does; Unavailable
    without it."""
    global pyatspi
    try:
        import pyatspi
    except ImportError:
        raise Unavailable("python3-pyatspi is missing (run the tests with Debian's /usr/bin/python3)")


class _Roles:
    """AT-SPI's roles as python3-pyatspi's enums, by their names: roles.PUSH_BUTTON is
    pyatspi.ROLE_PUSH_BUTTON. A node's role is compared as the number the program gives, never as
    the name a release of libatspi calls it by: 2.46 (Debian 12) names ROLE_PUSH_BUTTON "push
    button", 2.56 (Debian 13) "button". Looked up when used, so that a test file imports without
    python3-pyatspi, and its tests are skipped for the want of it."""

    def __getattr__(self, name):
        require_pyatspi()
        role = getattr(pyatspi, "ROLE_" + name, None)
        if role is None:
            raise AttributeError("pyatspi has no role ROLE_%s" % name)
        return role


roles = _Roles()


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
        """The first node below this one with the role (roles.PUSH_BUTTON, roles.LIST_ITEM...; or
        any of a tuple of roles) and, when given, the name and the description, once there is
        one."""
        wanted_roles = role if isinstance(role, tuple) else (role,)
        found = wait_until(lambda: next((node for node in descendants(self.node) if node.getRole() in wanted_roles
                                         and (name is None or node.name == name)
                                         and (description is None or node.description == description)), None),
                           timeout)
        if found is None:
            wanted = (" or ".join(map(str, wanted_roles)) + ("" if name is None else " named %r" % name)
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

    def active(self):
        """Whether the node, a window, says it is the active one (STATE_ACTIVE)."""
        return self.node.getState().contains(pyatspi.STATE_ACTIVE)

    def showing(self):
        """Whether the node is on the screen, as the program tells a screen reader
        (STATE_SHOWING): a list's rows scrolled out of view are not."""
        return self.node.getState().contains(pyatspi.STATE_SHOWING)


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
    app = accessible_program(ProgramElsewhere(pids, scale))
    window = app.find(roles.FRAME, facts.TITLE)
    advice = window.find(roles.LABEL, description=facts.ADVICE_HEADING)
    before = advice.name
    window.find(roles.LIST, facts.DAY_LIST).find(roles.LIST_ITEM, str(day)).click()
    wait_until(lambda: advice.name != before, 5)
    return {"windows": [str(child) for child in app.children()], "before": before, "after": advice.name}


# The reader of read_calendar_elsewhere(), a script of its own.
READER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "helpers", "read_calendar.py")


def read_calendar_elsewhere(accessibility_address, program, day, timeout=60):
    """read_calendar() for 'program', by a reader in a process of its own (helpers/read_calendar.py)
    that reads the accessibility bus at 'accessibility_address': AT-SPI's library keeps the first
    accessibility bus a process reaches for as long as the process runs, and this one may have
    reached another. Raises NotFound with what the reader missed."""
    environment = dict(os.environ, AT_SPI_BUS_ADDRESS=accessibility_address, NO_AT_BRIDGE="1")
    arguments = json.dumps([sorted(program.processes()), program.scale, day])
    try:
        result = subprocess.run([sys.executable, READER, arguments], env=environment, capture_output=True,
                                text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise NotFound("the reader of %s found nothing within %g s" % (accessibility_address, timeout)) from None
    if result.returncode != 0:
        raise NotFound(result.stderr.strip() or "the reader ended with status %d" % result.returncode)
    return json.loads(result.stdout)

