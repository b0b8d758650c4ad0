# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The real program as a native Wayland client of a private headless weston (tests/wayland_run.sh
starts the compositor and runs this file as its client), read from what it asks of the compositor
(Qt's protocol log, WAYLAND_DEBUG=client): its window's title, app_id and client size, a first
frame, the About dialog opened with "?" as a toplevel whose parent is the calendar's, an end on
SIGTERM without a crash or a message, and a first frame at once under a session bus that never
answers.

No input can be sent to a Wayland window from outside it; "?" is pressed through its accessibility
action, as switch access and voice control press it."""

import os
import re
import signal

import pytest

import buses
import calendar_facts as facts
from driver import atspi, programs
from driver.atspi import roles
from driver.errors import setting
from driver.waiting import wait_until


@pytest.fixture(scope="module")
def compositor():
    if not os.environ.get("WAYLAND_DISPLAY"):
        pytest.skip("no Wayland compositor (tests/wayland_run.sh runs this file inside weston)")


@pytest.fixture(scope="module")
def application_id():
    return setting("LUNAR_APPLICATION_ID")


class ProtocolLog:
    """What the program asked of the compositor and heard from it, as Qt's Wayland plugin logs it:
    requests as '-> object@id.request(arguments)', events as 'object@id.event(arguments)'."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        with open(self.path, encoding="utf-8", errors="replace") as log:
            return log.read().splitlines()

    def requests(self):
        return [line.split(" -> ", 1)[1] for line in self.lines() if " -> " in line]

    def since_first_frame(self):
        """The lines from the first buffer attached after the compositor's configure was acked."""
        lines = self.lines()
        acked = next((i for i, line in enumerate(lines) if "ack_configure" in line), None)
        if acked is None:
            return []
        attached = next((i for i in range(acked, len(lines)) if re.search(r"-> wl_surface@\d+\.attach\(wl_buffer@", lines[i])), None)
        return [] if attached is None else lines[attached:]

    def toplevel(self, title):
        """The xdg_toplevel that was given this title, or None."""
        for request in self.requests():
            match = re.match(r'(xdg_toplevel@\d+)\.set_title\("(.*)"\)$', request)
            if match and match.group(2) == title:
                return match.group(1)
        return None

    def messages(self):
        """What the program printed besides the protocol: Qt's warnings, a crash."""
        return [line for line in self.lines() if line.strip() and not re.match(r"^\[ *\d+\.\d+\] ", line)]


@pytest.fixture
def wayland_program(compositor, scratch):
    """The real program under weston with its protocol log, on the accessibility bus; stopped
    after the test, whatever happened."""
    log = os.path.join(scratch, "program.log")
    # Without Qt's own decorations the window geometry the client sets is exactly its client area.
    program = programs.Program(qt_platform="wayland", accessible=True, stderr=log,
                               env={"WAYLAND_DEBUG": "client", "QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"})
    with program:
        program.protocol = ProtocolLog(log)
        shown = wait_until(program.protocol.since_first_frame, 10)
        assert shown, f"the program showed no frame; its log is {log}"
        yield program


def test_the_window_has_its_title_app_id_and_designed_size(wayland_program, application_id):
    requests = wayland_program.protocol.requests()
    assert wayland_program.protocol.toplevel(facts.TITLE), \
        f"no toplevel got the title {facts.TITLE!r}: {[r for r in requests if 'set_title' in r]}"
    assert any(r.endswith(f'.set_app_id("{application_id}")') for r in requests), \
        f"the window's app_id is not {application_id}: {[r for r in requests if 'set_app_id' in r]}"
    geometry = [r for r in requests if ".set_window_geometry(" in r]
    width, height = facts.DESIGNED_SIZE
    assert geometry and geometry[-1].endswith(f"set_window_geometry(0, 0, {width}, {height})"), \
        f"the window is not {width}x{height}: {geometry}"


def test_the_program_reads_the_answer_to_its_first_frame(wayland_program):
    answered = wait_until(lambda: any(re.search(r"wl_callback@\d+\.done\(", line)
                                      for line in wayland_program.protocol.since_first_frame()))
    assert answered, "the program did not read the compositor's answer to its first frame"


def test_the_about_dialog_names_the_calendar_as_its_parent(wayland_program, accessibility_bus):
    protocol = wayland_program.protocol
    app = atspi.accessible_program(wayland_program)
    app.find(roles.PUSH_BUTTON, facts.QUESTION_MARK).do_action("Press")
    dialog = wait_until(lambda: protocol.toplevel(facts.ABOUT_TITLE))
    assert dialog, f"pressing \"?\" showed no toplevel titled {facts.ABOUT_TITLE!r}"
    calendar = protocol.toplevel(facts.TITLE)
    parents = [r for r in protocol.requests() if r.startswith(dialog + ".set_parent(")]
    assert parents == [f"{dialog}.set_parent({calendar})"], \
        f"the About dialog ({dialog}) did not name the calendar ({calendar}) as its parent: {parents}"


def test_sigterm_ends_it_without_a_crash_or_a_message(wayland_program):
    wayland_program.process.send_signal(signal.SIGTERM)
    status = wayland_program.exit_status(5)
    assert status in (0, -signal.SIGTERM), f"after SIGTERM the program ended with status {status}"
    messages = wayland_program.protocol.messages()
    assert not messages, "the program printed:\n" + "\n".join(messages)


def test_a_frozen_session_bus_holds_back_no_frame(compositor, scratch):
    """As under X11: the program asks the bus with a deadline and starts without it."""
    log = os.path.join(scratch, "program.log")
    with buses.SilentBus() as bus, programs.Program(qt_platform="wayland", stderr=log,
                                                    env={"WAYLAND_DEBUG": "client",
                                                         "DBUS_SESSION_BUS_ADDRESS": bus.address}) as program:
        protocol = ProtocolLog(log)
        shown = wait_until(protocol.since_first_frame, 8)
        assert shown, f"under a frozen session bus the program showed no frame within 8 s; its log is {log}"
        told = [line for line in protocol.messages() if "message bus (D-Bus) does not answer" in line]
        assert len(told) == 1 and bus.connections, \
            f"the program asked the frozen bus {bus.connections} times and said so {len(told)} times: {told}"
        program.process.send_signal(signal.SIGTERM)
