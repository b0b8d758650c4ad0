# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The program as a blind user hears it: Debian's screen reader Orca runs beside it, its speech read
back instead of spoken (driver.orca.ScreenReader), while the keyboard moves through the windows. The
window and its list, each day chosen with its date and its advice (by any key, or a click), "?" by
a name a person understands, the bar between the columns by its name and width, the About dialog
with its title and OK, its history, its address as a link, and the calendar again after OK.

Orca's own words (roles such as "push button", "link") are English here, as the tests run it
without a Russian locale; the program's are Russian."""

import pytest

import calendar_facts as facts
from driver import x11
from driver.atspi import roles
from driver.errors import NotFound
from driver.waiting import wait_until

pytestmark = pytest.mark.tools("xdotool", "orca")


@pytest.fixture
def program(screen_reader, start, browser, accessibility):
    """The program on the accessibility bus, started while Orca runs; speech_mark is where what
    Orca says of it begins."""
    mark = screen_reader.mark()
    started = start(browser=browser, accessible=True)
    started.speech_mark = mark
    started.main_window()
    return started


@pytest.fixture
def calendar(screen_reader, program, app):
    """The calendar's window node, once Orca has said that the window is up with the focus in its
    list."""
    window = app.find(roles.FRAME, facts.TITLE)
    screen_reader.wait_for(facts.TITLE + " frame", "List with 31 items", since=program.speech_mark)
    return window


def test_the_window_and_its_list_are_spoken(screen_reader, program):
    screen_reader.wait_for(facts.TITLE + " frame", facts.DAY_LIST, "List with 31 items", since=program.speech_mark)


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
def test_a_chosen_day_is_spoken_with_its_date_and_advice(screen_reader, calendar, keys, day):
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
        said = screen_reader.wait_for(facts.spoken(day), since=mark, when=f"day {day} chosen with {how}")
    except NotFound:
        # Orca may look at a clicked item only after the program has focused it, and then keeps
        # silent by its own rule (ScreenReader.click_taken_silently). What the program owes it,
        # the item's focus event with the words, must still have reached it.
        if keys or not screen_reader.click_taken_silently(account, str(day), facts.spoken(day)):
            raise
        said = screen_reader.mark()
    assert wait_until(days.focused), "choosing a day took the focus out of the list"

    # Not repeated on the next move: what follows, up to the next day's own words, holds nothing
    # of this day's advice.
    nearby = day + 1 if day < 31 else day - 1
    x11.keys("Down" if day < 31 else "Up")
    until = screen_reader.wait_for(facts.spoken(nearby), since=said)
    after = screen_reader.spoken(said, until)
    repeated = [text for text in after if facts.advice(day) in text]
    assert not repeated, f"the advice of day {day} was said again on the next move: {' | '.join(after)}"


def test_the_column_bar_is_spoken_by_its_name_and_width(screen_reader, calendar):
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
    screen_reader.wait_for(facts.DAY_LIST, "List with 31 items", since=said, when="Enter on the bar")


def open_about(screen_reader):
    """Tab to "?", which is spoken by the name of what it opens, and Space, as a keyboard user opens
    the About dialog; returns the mark of what was said since."""
    mark = screen_reader.mark()
    x11.keys("Tab")
    screen_reader.wait_for(facts.QUESTION_MARK + " push button", since=mark, when="Tab from the day list to \"?\"")
    mark = screen_reader.mark()
    x11.keys("space")
    return mark


def test_the_about_dialog_is_spoken_with_its_title_and_ok_focused(screen_reader, calendar):
    mark = open_about(screen_reader)
    screen_reader.wait_for(facts.ABOUT_TITLE + " dialog", facts.ABOUT_HEADING, "OK push button", since=mark)


def test_tab_reads_the_history_then_the_address_as_a_link(screen_reader, calendar, site):
    mark = open_about(screen_reader)
    screen_reader.wait_for("OK push button", since=mark)
    mark = screen_reader.mark()
    x11.keys("Tab")
    screen_reader.wait_for(facts.HISTORY, facts.NEWEST_CHANGE, since=mark)
    mark = screen_reader.mark()
    x11.keys("Tab")
    screen_reader.wait_for(site + " link", since=mark)


def test_ok_brings_the_calendar_back(screen_reader, calendar):
    mark = open_about(screen_reader)
    screen_reader.wait_for("OK push button", since=mark)
    mark = screen_reader.mark()
    x11.keys("space")
    screen_reader.wait_for(facts.TITLE + " frame", facts.QUESTION_MARK + " push button", since=mark)
