# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The real program as a native Wayland client of a private headless weston (tests/wayland_run.sh
starts the compositor and runs this file as its client), read from what it asks of the compositor
(libwayland's protocol log, WAYLAND_DEBUG=client, read by driver.wayland whatever the release of
libwayland writes it): its window's title, app_id and client size, a first frame, the About dialog
opened with "?" as a toplevel whose parent is the calendar's, an end on SIGTERM without a crash or
a message, and a first frame at once under a session bus that never answers.

No input can be sent to a Wayland window from outside it; "?" is pressed through its accessibility
action, as switch access and voice control press it."""

import os
import signal

import pytest

import buses
import calendar_facts as facts
from driver import atspi, programs
from driver.atspi import roles
from driver.errors import setting
from driver.waiting import wait_until
from driver.wayland import Message, Object, ProtocolLog, parse


@pytest.fixture(scope="module")
def compositor():
    if not os.environ.get("WAYLAND_DISPLAY"):
        pytest.skip("no Wayland compositor (tests/wayland_run.sh runs this file inside weston)")


@pytest.fixture(scope="module")
def application_id():
    return setting("LUNAR_APPLICATION_ID")


def shown(messages):
    return "; ".join(map(str, messages)) or "none"


# Lines of the program's logs under libwayland 1.21 (Debian 12) and 1.23 (Debian 13), and what each
# says. The discarded events are written as libwayland's own formats write them.
LOG_LINES = {
    "1.21-set_title": ('[ 624821.771]  -> xdg_toplevel@14.set_title("%s")' % facts.TITLE,
                       Message(True, "xdg_toplevel", 14, "set_title", (facts.TITLE,))),
    "1.23-set_title": ('[ 763595.009] {Default Queue}  -> xdg_toplevel#15.set_title("%s")' % facts.TITLE,
                       Message(True, "xdg_toplevel", 15, "set_title", (facts.TITLE,))),
    "1.21-geometry": ("[ 624824.225]  -> xdg_surface@13.set_window_geometry(0, 0, 716, 429)",
                      Message(True, "xdg_surface", 13, "set_window_geometry", (0, 0, 716, 429))),
    "1.23-geometry": ("[ 763595.532] {Default Queue}  -> xdg_surface#14.set_window_geometry(0, 0, 716, 429)",
                      Message(True, "xdg_surface", 14, "set_window_geometry", (0, 0, 716, 429))),
    "1.21-attach": ("[ 624827.880]  -> wl_surface@7.attach(wl_buffer@16, 0, 0)",
                    Message(True, "wl_surface", 7, "attach", (Object("wl_buffer", 16), 0, 0))),
    "1.23-attach": ("[ 763606.857] {Default Queue}  -> wl_surface#13.attach(wl_buffer#17, 0, 0)",
                    Message(True, "wl_surface", 13, "attach", (Object("wl_buffer", 17), 0, 0))),
    "1.21-set_parent": ("[ 625105.336]  -> xdg_toplevel@20.set_parent(xdg_toplevel@14)",
                        Message(True, "xdg_toplevel", 20, "set_parent", (Object("xdg_toplevel", 14),))),
    "1.23-set_parent": ("[1792265.788] {Default Queue}  -> xdg_toplevel#21.set_parent(xdg_toplevel#15)",
                        Message(True, "xdg_toplevel", 21, "set_parent", (Object("xdg_toplevel", 15),))),
    "1.21-new-id": ('[ 624806.218]  -> wl_registry@2.bind(1, "wl_compositor", 4, new id [unknown]@4)',
                    Message(True, "wl_registry", 2, "bind", (1, "wl_compositor", 4, Object("[unknown]", 4)))),
    "1.23-new-id": ('[ 763579.333] {Default Queue}  -> wl_registry#2.bind(1, "wl_compositor", 5, new id [unknown]#4)',
                    Message(True, "wl_registry", 2, "bind", (1, "wl_compositor", 5, Object("[unknown]", 4)))),
    "1.21-fd": ("[ 624824.407]  -> wl_shm@9.create_pool(new id wl_shm_pool@15, fd 15, 1228656)",
                Message(True, "wl_shm", 9, "create_pool", (Object("wl_shm_pool", 15), "fd 15", 1228656))),
    "1.23-fd": ("[1793443.583] {Default Queue}  -> wl_shm#9.create_pool(new id wl_shm_pool#16, fd 13, 1334256)",
                Message(True, "wl_shm", 9, "create_pool", (Object("wl_shm_pool", 16), "fd 13", 1334256))),
    "1.21-event": ("[ 624843.482] wl_callback@17.done(988450)", Message(False, "wl_callback", 17, "done", (988450,))),
    "1.23-event": ("[ 763618.608] wl_callback#18.done(1127223)", Message(False, "wl_callback", 18, "done", (1127223,))),
    "1.21-array": ("[ 624824.206] xdg_toplevel@14.configure(0, 0, array[0])",
                   Message(False, "xdg_toplevel", 14, "configure", (0, 0, "array[0]"))),
    "1.23-array": ("[1793443.437] {Default Queue} xdg_toplevel#15.configure(0, 0, array[0])",
                   Message(False, "xdg_toplevel", 15, "configure", (0, 0, "array[0]"))),
    "1.23-display-queue": ("[ 763579.308] {Display Queue} wl_display#1.delete_id(3)",
                           Message(False, "wl_display", 1, "delete_id", (3,))),
    "1.23-no-arguments": ("[ 763579.501] {Default Queue} wl_output#10.done()",
                          Message(False, "wl_output", 10, "done", ())),
    "1.21-discarded": ("[ 624850.002] discarded wl_callback@18.done(5)", None),
    "1.23-discarded": ("[ 763620.001] {Default Queue} discarded wl_callback#18.done(5)", None),
    "1.21-discarded-unknown": ("[ 624850.002] discarded [unknown]@18.[event 0](0 fd, 4 byte)", None),
    "the-program's-own": ("lunar-calendar: the desktop's message bus (D-Bus) does not answer; the calendar starts "
                          "without it, and screen readers cannot reach it while the bus stays so.", None),
}


@pytest.mark.parametrize("line, message", list(LOG_LINES.values()), ids=list(LOG_LINES))
def test_the_protocol_log_reads_the_same_whatever_libwaylands_wording(line, message):
    assert parse(line) == message, f"{line!r} was read as {parse(line)}, not {message}"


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
        assert shown, f"the program showed no frame: {program.protocol.no_frame()}; its log is {log}"
        yield program


def test_the_window_has_its_title_app_id_and_designed_size(wayland_program, application_id):
    protocol = wayland_program.protocol
    assert protocol.toplevel(facts.TITLE), \
        f"no toplevel got the title {facts.TITLE!r}: {shown(protocol.sent('set_title'))}"
    app_ids = protocol.sent("set_app_id")
    assert any(r.arguments == (application_id,) for r in app_ids), \
        f"the window's app_id is not {application_id}: {shown(app_ids)}"
    geometry = protocol.sent("set_window_geometry")
    width, height = facts.DESIGNED_SIZE
    assert geometry and geometry[-1].arguments == (0, 0, width, height), \
        f"the window is not {width}x{height}: {shown(geometry)}"


def test_the_program_reads_the_answer_to_its_first_frame(wayland_program):
    answered = wait_until(lambda: any(not m.sent and m.object == "wl_callback" and m.name == "done"
                                      for m in wayland_program.protocol.since_first_frame()))
    assert answered, "the program did not read the compositor's answer to its first frame"


def test_the_about_dialog_names_the_calendar_as_its_parent(wayland_program, accessibility_bus):
    protocol = wayland_program.protocol
    app = atspi.accessible_program(wayland_program)
    app.find(roles.PUSH_BUTTON, facts.QUESTION_MARK).do_action("Press")
    dialog = wait_until(lambda: protocol.toplevel(facts.ABOUT_TITLE))
    assert dialog, f"pressing \"?\" showed no toplevel titled {facts.ABOUT_TITLE!r}"
    calendar = protocol.toplevel(facts.TITLE)
    parents = [r for r in protocol.sent("set_parent") if r.target == dialog]
    assert [r.arguments for r in parents] == [(calendar,)], \
        f"the About dialog ({dialog}) did not name the calendar ({calendar}) as its parent: {shown(parents)}"


def test_sigterm_ends_it_without_a_crash_or_a_message(wayland_program):
    wayland_program.process.send_signal(signal.SIGTERM)
    status = wayland_program.exit_status(5)
    assert status in (0, -signal.SIGTERM), f"after SIGTERM the program ended with status {status}"
    printed = wayland_program.protocol.printed()
    assert not printed, "the program printed:\n" + "\n".join(printed)


def test_a_frozen_session_bus_holds_back_no_frame(compositor, scratch):
    """As under X11: the program asks the bus with a deadline and starts without it."""
    log = os.path.join(scratch, "program.log")
    with buses.SilentBus() as bus, programs.Program(qt_platform="wayland", stderr=log,
                                                    env={"WAYLAND_DEBUG": "client",
                                                         "DBUS_SESSION_BUS_ADDRESS": bus.address}) as program:
        protocol = ProtocolLog(log)
        shown = wait_until(protocol.since_first_frame, 8)
        assert shown, (f"under a frozen session bus the program showed no frame within 8 s: {protocol.no_frame()}; "
                       f"its log is {log}")
        told = [line for line in protocol.printed() if "message bus (D-Bus) does not answer" in line]
        assert len(told) == 1 and bus.connections, \
            f"the program asked the frozen bus {bus.connections} times and said so {len(told)} times: {told}"
        program.process.send_signal(signal.SIGTERM)
