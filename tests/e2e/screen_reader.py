# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The program as a blind user hears it: Debian's screen reader Orca runs beside it, its speech read
back instead of spoken (driver.orca.ScreenReader), while the keyboard moves through the windows. The
window and its list, each day chosen with its date and its advice (by any key, or a click), "?" by
a name a person understands, the bar between the columns by its name and width, the About dialog
with its title and OK, its history, its address as a link, and the calendar again after OK.

Orca's own words (roles such as "button", "link") are English here, as the tests run it without a
Russian locale; the program's are Russian. Where Orca's releases word a thing differently, or
behave differently, ORCA says which release does what."""

from typing import Callable, NamedTuple

import pytest

import calendar_facts as facts
from driver import x11
from driver.atspi import roles
from driver.errors import NotFound
from driver.waiting import wait_until

pytestmark = pytest.mark.tools("xdotool", "orca")


class Orca(NamedTuple):
    """How a release of Orca words what it says of the calendar, and where it may keep silent."""
    # A push button's role, as it says it after the button's name (and writes it in its debug file).
    button: str
    # The number of items it says a list (an Accessible) has.
    list_size: Callable
    # It may take a click on a day without a word (ScreenReader.click_taken_silently).
    silent_click: bool
    # It may take the focus in a window that a key opened or closed without a word
    # (ScreenReader.focus_taken_silently_on_a_key).
    silent_key_focus: bool


def every_item(days):
    return len(days.children())


def items_shown(days):
    return sum(1 for item in days.children() if item.showing())


# Each release of Orca the tests know, from the one on which it says things so; the newest that is
# not newer than the Orca here applies.
ORCA = {
    # Debian 12 (with libatspi 2.46): "О программе push button", "List with 31 items".
    43: Orca(button="push button", list_size=every_item, silent_click=True, silent_key_focus=False),
    # Debian 13 (with libatspi 2.56): "О программе button.", "Март 2011 List with 27 items", the
    # rows on the screen.
    48: Orca(button="button", list_size=items_shown, silent_click=False, silent_key_focus=True),
}


@pytest.fixture
def orca(screen_reader):
    """What the Orca here says (ORCA)."""
    known = [release for release in ORCA if release <= screen_reader.version]
    if not known:
        pytest.fail(f"Orca {screen_reader.version} is older than any release these tests know: {sorted(ORCA)}")
    return ORCA[max(known)]


def day_words(day):
    """A chosen day as Orca says it: its date, then its advice (in one utterance or in two)."""
    return facts.DAYS[day].date + ".", facts.advice(day).rstrip()


@pytest.fixture
def program(screen_reader, start, browser, accessibility):
    """The program on the accessibility bus, started while Orca runs; speech_mark and debug_mark
    are where what Orca says of it, and Orca's debug account, begin."""
    mark, account = screen_reader.mark(), screen_reader.debug_mark()
    started = start(browser=browser, accessible=True)
    started.speech_mark, started.debug_mark = mark, account
    started.main_window()
    return started


def list_words(orca, window):
    """The day list as Orca says it: its name, a list, and how many items it has."""
    return facts.DAY_LIST, "List with %d items" % orca.list_size(window.find(roles.LIST, facts.DAY_LIST))


def wait_for_the_opening(screen_reader, orca, program, window):
    """Waits until Orca has said that the window is up with the focus in its list. Orca hears of
    the window only from the program's window:activate event, which Qt sends as the window is
    activated if its accessibility bridge, which connects asynchronously, is up by then; for a
    window active before, the program sends it once the bridge is up (kit/accessibility.cpp). When
    nothing is said, the failure tells which of these went wrong."""
    try:
        screen_reader.wait_for(facts.TITLE + " frame", *list_words(orca, window), since=program.speech_mark)
    except NotFound as silent:
        active = program.main_window().active()
        state = "active" if window.active() else "not active"
        took = screen_reader.took("window:activate", since=program.debug_mark)
        raise NotFound("%s; the window manager %s the window active, the program's frame says it is %s, "
                       "and Orca took %s window:activate events since the start"
                       % (silent, "holds" if active else "does not hold", state, took)) from None


@pytest.fixture
def calendar(screen_reader, orca, program, app):
    """The calendar's window node, once Orca has said that the window is up with the focus in its
    list."""
    window = app.find(roles.FRAME, facts.TITLE)
    wait_for_the_opening(screen_reader, orca, program, window)
    return window


def test_the_window_and_its_list_are_spoken(screen_reader, orca, program, app):
    wait_for_the_opening(screen_reader, orca, program, app.find(roles.FRAME, facts.TITLE))


@pytest.mark.parametrize("keys, day", [
    pytest.param(["Down"], 1, id="Down-1"),
    pytest.param(["End", "Home"], 1, id="Home-1"),
    pytest.param(["Down", "Down", "Down", "Down", "Down", "Up"], 4, id="Up-4-new-moon"),
    pytest.param(["4"], 4, id="typed-4-new-moon"),
    pytest.param(["1", "9"], 19, id="typed-19-full-moon"),
    pytest.param(["End"], 31, id="End-31"),
    pytest.param(["Page_Down", "Page_Up"], 1, id="PageDown-PageUp-1"),
    pytest.param(None, 19, id="click-19-full-moon"),
])
def test_a_chosen_day_is_spoken_with_its_date_and_advice(screen_reader, orca, calendar, keys, day):
    days = calendar.find(roles.LIST, facts.DAY_LIST)
    advice = calendar.find(roles.LABEL, description=facts.ADVICE_HEADING)
    how = " ".join(keys) if keys else "a click"
    mark, account = screen_reader.mark(), screen_reader.debug_mark()
    if keys:
        x11.keys(*keys)
    else:
        days.find(roles.LIST_ITEM, str(day)).click()
    # The day is chosen (what a sighted user sees), then heard.
    assert wait_until(lambda: advice.name == facts.advice(day)), \
        f"{how} did not choose day {day}: the advice reads {advice.name!r}"
    try:
        said = screen_reader.wait_for(*day_words(day), since=mark, when=f"day {day} chosen with {how}")
    except NotFound:
        # Orca 43 may look at a clicked item only after the program has focused it, and then keeps
        # silent by its own rule (ScreenReader.click_taken_silently). What the program owes it,
        # the item's focus event with the words, must still have reached it.
        if keys or not orca.silent_click or not screen_reader.click_taken_silently(account, str(day),
                                                                                     facts.spoken(day)):
            raise
        said = screen_reader.mark()
    assert wait_until(days.focused), "choosing a day took the focus out of the list"

    # Not repeated on the next move: what follows, up to the next day's own words, holds nothing
    # of this day's advice.
    nearby = day + 1 if day < 31 else day - 1
    x11.keys("Down" if day < 31 else "Up")
    until = screen_reader.wait_for(*day_words(nearby), since=said)
    after = screen_reader.spoken(said, until)
    repeated = [text for text in after if facts.advice(day) in text]
    assert not repeated, f"the advice of day {day} was said again on the next move: {' | '.join(after)}"


def test_the_column_bar_is_spoken_by_its_name_and_width(screen_reader, orca, calendar):
    """F8 brings the focus to the bar between the columns, which is spoken by its name, as a split
    pane, and its width in pixels; a move is heard as the new width; Enter brings the focus back to
    the list, which Orca says."""
    mark = screen_reader.mark()
    x11.keys("F8")
    start = facts.DAY_COLUMN_WIDTH
    said = screen_reader.wait_for(f"{facts.SPLITTER_NAME} split pane {start}", "пиксел", since=mark, when="F8")
    x11.keys("Right")
    said = screen_reader.wait_for(str(start + facts.SPLITTER_STEP), since=said, when="Right on the bar")
    x11.keys("Return")
    screen_reader.wait_for(*list_words(orca, calendar), since=said, when="Enter on the bar")


def focus_heard(screen_reader, orca, key, *texts, name, when):
    """Presses 'key', which opens or closes a window, and waits for Orca to say 'texts' (the window)
    and then the button 'name' that has the focus in it; returns the mark after. Orca 48 may take
    that focus without a word (ScreenReader.focus_taken_silently_on_a_key): then the window's words
    and Orca's own account of having taken the button's focus event will do."""
    mark, account = screen_reader.mark(), screen_reader.debug_mark()
    x11.keys(key)
    try:
        return screen_reader.wait_for(*texts, f"{name} {orca.button}", since=mark, when=when)
    except NotFound:
        if not orca.silent_key_focus:
            raise
        screen_reader.wait_for(*texts, since=mark, when=when)
        if not screen_reader.focus_taken_silently_on_a_key(account, orca.button, name):
            raise
        return screen_reader.mark()


def open_about(screen_reader, orca):
    """Tab to "?", which is spoken by the name of what it opens, and Space, as a keyboard user opens
    the About dialog; returns the mark after Orca has said the dialog and OK."""
    mark = screen_reader.mark()
    x11.keys("Tab")
    screen_reader.wait_for(f"{facts.QUESTION_MARK} {orca.button}", since=mark, when="Tab from the day list to \"?\"")
    return focus_heard(screen_reader, orca, "space", facts.ABOUT_TITLE + " dialog", facts.ABOUT_HEADING, name="OK",
                       when="Space on \"?\"")


def test_the_about_dialog_is_spoken_with_its_title_and_ok_focused(screen_reader, orca, calendar):
    open_about(screen_reader, orca)


def test_tab_reads_the_history_then_the_address_as_a_link(screen_reader, orca, calendar, site):
    open_about(screen_reader, orca)
    mark = screen_reader.mark()
    x11.keys("Tab")
    screen_reader.wait_for(facts.HISTORY, facts.NEWEST_CHANGE, since=mark)
    mark = screen_reader.mark()
    x11.keys("Tab")
    screen_reader.wait_for(site + " link", since=mark)


def test_ok_brings_the_calendar_back(screen_reader, orca, calendar):
    open_about(screen_reader, orca)
    focus_heard(screen_reader, orca, "space", facts.TITLE + " frame", name=facts.QUESTION_MARK, when="Space on OK")
