# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The real program in a real X11 window, used as a user would: its designed place, days chosen
with the mouse, command-line arguments that change nothing, the About dialog with its web address,
Alt+F4 and the title-bar button, the exit status, and a start without a display."""

import os
import subprocess
from types import SimpleNamespace

import pytest

import calendar_facts as facts
from driver import atspi, x11
from driver.atspi import roles
from driver.waiting import run, wait_until

pytestmark = pytest.mark.tools("xdotool", "import", "compare")


@pytest.fixture
def calendar(program, app):
    """The main window: its X window, its client area and frame once placed, and its nodes."""
    main = program.main_window()
    client, frame = main.placed()
    window = app.find(roles.FRAME, facts.TITLE)
    return SimpleNamespace(window=main, client=client, frame=frame, node=window,
                           advice=window.find(roles.LABEL, description=facts.ADVICE_HEADING),
                           days=window.find(roles.LIST, facts.DAY_LIST))


@pytest.fixture
def about(program, app, calendar):
    """The About dialog, opened with "?": its X window and its client area and frame once placed."""
    calendar.node.find(roles.PUSH_BUTTON, facts.QUESTION_MARK).click()
    window = program.about_window()
    client, frame = window.placed()
    node = app.find((roles.DIALOG, roles.FRAME), facts.ABOUT_TITLE)
    return SimpleNamespace(window=window, client=client, frame=frame, node=node,
                           history=node.find(roles.TEXT, facts.HISTORY))


def handled_so_far(about):
    """Whether the About dialog was still there to take a key after the inputs sent so far."""
    return atspi.handled_so_far(about.history, about.window)


def test_window_opens_at_its_designed_place_and_size(calendar):
    assert (calendar.frame.x, calendar.frame.y) == facts.DESIGNED_FRAME, f"the frame is at {calendar.frame}"
    assert calendar.client[2:] == facts.DESIGNED_SIZE, f"the client area is {calendar.client}"


def test_the_layout_probe_places_what_a_screen_reader_finds(calendar, about, layout):
    """The Wine test, the benchmark and the pictures click where the probe says."""
    places = [
        ("FrmMain.Button1", calendar.node.find(roles.PUSH_BUTTON, facts.QUESTION_MARK), calendar.client),
        ("FrmMain.ListBoxLeft[4]", calendar.days.find(roles.LIST_ITEM, "4"), calendar.client),
        ("FrmAbout.Button1", about.node.find(roles.PUSH_BUTTON, "OK"), about.client),
    ]
    for name, node, client in places:
        found = node.rect().moved(-client.x, -client.y)
        assert found == layout[name], f"the probe places {name} at {layout[name]}, a screen reader finds it at {found}"


def test_window_carries_the_program_icon(calendar):
    sizes = calendar.window.icon_sizes()
    assert 16 in sizes, f"the window's icons are {sizes} pixels wide"


def test_a_click_on_a_day_shows_its_advice(calendar):
    start_text = calendar.advice.name
    calendar.days.find(roles.LIST_ITEM, "4").click()
    assert wait_until(lambda: calendar.advice.name == facts.advice(4)), \
        f"after a click on day 4 the advice reads {calendar.advice.name!r}"
    calendar.days.find(roles.LIST_ITEM, "1").click()
    assert wait_until(lambda: calendar.advice.name == start_text), \
        f"after a click on day 1 the advice reads {calendar.advice.name!r}, not the one shown at start"


# How much smaller than the About dialog the calendar is made, across and down: odd amounts, so that
# half the difference is not a whole number and the rounding of the centring shows.
SMALLER = {"as designed": None, "smaller than the dialog by odd amounts": (35, 17)}


@pytest.mark.parametrize("smaller", list(SMALLER))
def test_the_about_dialog_is_centred_on_the_calendar(program, calendar, about, smaller):
    if SMALLER[smaller]:
        dx, dy = SMALLER[smaller]
        wanted = (about.client.width - dx, about.client.height - dy)
        about.node.find(roles.PUSH_BUTTON, "OK").click()
        assert about.window.gone(), "OK left the About dialog open"
        calendar.window.resize(*wanted)
        assert wait_until(lambda: calendar.window.geometry()[2:] == wanted), \
            f"the calendar did not take the size {wanted}: it is {calendar.window.geometry()}"
        calendar.node.find(roles.PUSH_BUTTON, facts.QUESTION_MARK).click()
    client, frame = calendar.window.placed()
    dialog = program.about_window()
    size = dialog.placed()[0][2:]
    centred = x11.centred(frame[:2], client[2:], size)
    assert wait_until(lambda: dialog.placed()[1][:2] == centred, 5), \
        f"the {size[0]}x{size[1]} dialog's frame is at {dialog.placed()[1]}, centred on the {client} calendar " \
        f"framed at {frame} is {centred}"


def test_the_about_dialog_belongs_to_the_calendar(calendar, about):
    owner = about.window.transient_for()
    assert owner == calendar.window, \
        f"the About dialog is transient for {owner}, not for the calendar's window {calendar.window}"


def test_a_minimised_about_dialog_comes_back_with_the_calendar(calendar, about):
    about.window.minimise()
    assert about.window.gone(), "the minimise request left the About dialog on the screen"
    calendar.window.ask_for_activation()  # a task bar's click on the calendar, or Alt+Tab to it
    assert wait_until(about.window.viewable), "the calendar came back without its About dialog"
    assert wait_until(about.window.active), "the About dialog came back without the focus"
    # Mapped again, the dialog settles in its frame, and the program learns where it is, before a
    # click can find its history.
    client, _ = about.window.placed()
    assert wait_until(lambda: about.history.rect().within(client)), \
        f"the program places the history at {about.history.rect()}, outside the dialog at {client}"
    assert handled_so_far(about), "the About dialog that came back takes no keys"


def test_escape_leaves_the_about_dialog_open(about):
    about.history.click()
    x11.keys("Escape")
    handled = handled_so_far(about)
    still_open = about.window.viewable()
    assert still_open, "Escape closed the About dialog"
    assert handled, "a key typed into the history after Escape did not show there"


def test_the_calendar_takes_no_clicks_while_the_dialog_is_up(calendar, about):
    start_text = calendar.advice.name
    calendar.days.find(roles.LIST_ITEM, "19").click()
    handled = handled_so_far(about)
    advice = calendar.advice.name
    assert handled, "a key typed into the history after the click did not show there"
    assert advice == start_text, f"a click on day 19 behind the dialog changed the advice to {advice!r}"


def test_the_address_goes_to_the_browser(about, browser, site):
    about.node.find(roles.LINK, site).click()
    opened = browser.wait()
    assert opened == [facts.web_address(site)], f"the browser was asked to open {opened}"
    handled = handled_so_far(about)
    still_open = about.window.viewable()
    assert still_open, "the About dialog closed after its address was clicked"
    assert handled, "a key typed into the history after the address did not show there"


def test_the_about_dialog_dragged_narrower_keeps_its_history_in_view(about):
    before = about.client
    about.window.resize(before.width - 60, before.height - 100)
    # The program answers the narrower width with a taller dialog (the history wraps), or, where its
    # title allows no narrower one, keeps its size.
    def taller():
        now = about.window.geometry()
        return now if now.width < before.width and now.height > before.height else None
    answered = wait_until(taller, 5)
    after = answered or about.window.geometry()
    if not answered:
        assert after.width == before.width and after.height >= before.height, \
            f"dragged narrower, the dialog is {after}, from {before}: neither taller nor as it was"
    assert wait_until(lambda: about.node.rect() == after, 5), \
        f"the program places the dialog at {about.node.rect()}, the X server shows it at {after}"
    history, ok = about.history.rect(), about.node.find(roles.PUSH_BUTTON, "OK").rect()
    assert history.y + history.height < ok.y and ok.y + ok.height <= after.y + after.height, \
        f"the history ({history}) and OK ({ok}) do not lie one below the other in the dialog ({after})"


@pytest.mark.parametrize("close", [
    pytest.param(x11.Window.close_with_alt_f4, id="alt-f4"),
    pytest.param(x11.Window.click_close_button, id="title-bar-button"),
])
def test_the_about_dialog_closes_and_opens_again(program, calendar, about, close):
    close(about.window)
    closed = about.window.gone()
    assert closed, "the About dialog is still shown"
    calendar.node.find(roles.PUSH_BUTTON, facts.QUESTION_MARK).click()
    program.about_window()  # raises NotFound when it does not open again


def test_alt_f4_ends_the_program_with_status_0(program, calendar):
    calendar.window.close_with_alt_f4()
    status = program.exit_status()
    assert status == 0, f"the program ended with status {status}"


def test_arguments_change_nothing(display, private_display, start, browser, scratch, monkeypatch):
    """Qt's own options and anything else on the command line. The program started with them, on
    an X server of the test's own, runs beside one started without them: the two must come to the
    same place and the same picture, whatever each has painted so far."""
    stylesheet = os.path.join(scratch, "red.qss")
    with open(stylesheet, "w") as out:
        out.write("* { background: red; color: yellow; font-size: 30px; }\n")
    arguments = ("-reverse", "-qwindowtitle", "Другое", "-style", "windows", "-stylesheet", stylesheet,
                 "-qwindowgeometry", "200x100+0+0", "-geometry", "200x100+0+0", "--help", "extra")
    sessions = []
    for name, on, args in (("start", display, ()), ("start-with-arguments", private_display.display, arguments)):
        with monkeypatch.context() as there:
            there.setenv("DISPLAY", on)
            program = start(args=args, browser=browser)
            main = program.main_window()
            client, frame = main.placed()
            # The pointer off the window on both screens, so that neither shows a hover.
            width, height = x11.screen_size()
            run("xdotool", "mousemove", str(width - 1), str(height - 1))
        sessions.append((name, on, program, main, (frame.x, frame.y, client.width, client.height)))
    (_, _, _, _, place), (_, _, _, _, place_with) = sessions
    assert place_with == place, f"with arguments the window is {place_with} (x, y, width, height), not {place}"

    def pictures():
        paths = []
        for name, on, _, main, _ in sessions:
            with monkeypatch.context() as there:
                there.setenv("DISPLAY", on)
                paths.append(os.path.join(scratch, name + ".png"))
                main.screenshot(paths[-1])
        return paths
    assert wait_until(lambda: x11.same_picture(*pictures()), 10), \
        "with arguments the window looks otherwise: %s" % " and ".join(pictures())
    for _, on, program, main, _ in sessions:
        with monkeypatch.context() as there:
            there.setenv("DISPLAY", on)
            main.close_with_alt_f4()
        status = program.exit_status()
        assert status == 0, f"with the arguments {program.command[1:]} the program ended with status {status}"


def test_without_a_display_it_says_so_and_exits_1(program_path):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    result = subprocess.run([program_path], env=environment, capture_output=True, text=True, timeout=30)
    assert (result.returncode, "no graphical display" in result.stderr) == (1, True), \
        f"without a display it exited {result.returncode} and said {result.stderr.strip()!r}"
