# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The bar between the day list and the advice, moved from the keyboard in the real program, with
real keys through the X server: F8 brings the focus to it, which shows on the bar; Right and Left
move it, Home and End take it to the narrowest and the widest day column; Enter keeps the place and
Escape puts it back, both giving the focus back to the list. Over AT-SPI, what a screen reader
reads of it: a split pane with the day column's width as its value, which follows the keys, each
move announced. The widths are read from AT-SPI's extents and the X server, never from a font;
pictures of the bar, before and with the focus, are left in the scratch folder."""

import os
from types import SimpleNamespace

import pytest

import calendar_facts as facts
from driver import atspi, x11
from driver.atspi import roles
from driver.waiting import wait_until

pytestmark = pytest.mark.tools("xdotool", "import", "compare")


@pytest.fixture(scope="module")
def announced(accessibility):
    """The names of the nodes that announced a new value. Listening starts before any program of
    this file starts: the program learns at its start what is listened for."""
    return atspi.listen("object:property-change:accessible-value")


def extents(node):
    """Where a node lies, in Qt's own pixels, as the bar's rule counts them: as AT-SPI reports it,
    unscaled, so that no rounding at a fractional scale blurs a pixel."""
    box = node.node.queryComponent().getExtents(atspi.pyatspi.DESKTOP_COORDS)
    return x11.Rect(box.x, box.y, box.width, box.height)


@pytest.fixture
def calendar(announced, program, app):
    """The main window and its nodes: the day list and the bar, found by their role and name (find
    raises NotFound, naming what is there instead); the widths of the two columns and of the list,
    and the bar's value."""
    main = program.main_window()
    client, _ = main.placed()
    window = app.find(roles.FRAME, facts.TITLE)
    days = window.find(roles.LIST, facts.DAY_LIST)
    assert wait_until(days.focused), "the calendar did not start with the focus in its day list"
    main.activate()
    bar = window.find(roles.SPLIT_PANE, facts.SPLITTER_NAME)

    def advice_column():
        area, place = extents(window), extents(bar)
        return area.x + area.width - place.x - place.width

    return SimpleNamespace(
        client=client, days=days, bar=bar, advice_column=advice_column,
        day_column=lambda: extents(bar).x - extents(window).x,
        list_width=lambda: extents(days).width,
        value=lambda: bar.node.queryValue().currentValue)


def after(keys, read, expected, what):
    """Presses the keys, then waits until read() gives what they lead to; 'what' says what it
    reads."""
    x11.keys(*keys)
    wait_until(lambda: read() == expected)
    found = read()
    assert found == expected, f"after {' '.join(keys)}, {what} is {found!r}, not {expected!r}"


def test_keys_move_the_bar_and_give_the_focus_back(calendar, scratch):
    step = facts.SPLITTER_STEP
    list_width, day_column = calendar.list_width(), calendar.day_column()
    before = os.path.join(scratch, "bar.png")
    x11.screenshot(before, calendar.bar.rect())

    after(["F8"], calendar.bar.focused, True, "the bar's focus")
    focused = os.path.join(scratch, "bar-focused.png")
    x11.screenshot(focused, calendar.bar.rect())
    assert not x11.same_picture(before, focused), f"the bar shows no focus on the screen: {focused}"
    x11.screenshot(os.path.join(scratch, "window-bar-focused.png"), calendar.client)

    wider = day_column + 3 * step
    after(["Right", "Right", "Right"], calendar.day_column, wider, "the day column's width")
    after(["Return"], calendar.days.focused, True, "the day list's focus")
    assert calendar.list_width() == list_width + 3 * step, \
        f"after F8, Right three times and Enter the day list is {calendar.list_width()} pixels wide, not " \
        f"{list_width + 3 * step}"

    after(["F8"], calendar.bar.focused, True, "the bar's focus")
    after(["Left"], calendar.day_column, wider - step, "the day column's width")
    after(["Escape"], calendar.days.focused, True, "the day list's focus")
    assert calendar.day_column() == wider, \
        f"Escape left the day column {calendar.day_column()} pixels wide, not {wider} as at F8"

    after(["F8"], calendar.bar.focused, True, "the bar's focus")
    after(["Home"], calendar.day_column, facts.SPLITTER_NARROWEST, "the day column's width")
    after(["End"], calendar.advice_column, facts.SPLITTER_SNAP_LIMIT, "the advice column's width")
    x11.screenshot(os.path.join(scratch, "window-bar-focused-at-the-widest.png"), calendar.client)
    after(["Escape"], calendar.day_column, wider, "the day column's width")
    assert wait_until(calendar.days.focused), "Escape after End did not give the focus back to the day list"


def test_the_bar_reads_as_a_split_pane_whose_value_follows_the_keys(calendar, announced):
    assert calendar.bar.node.getState().contains(atspi.pyatspi.STATE_FOCUSABLE), \
        "the bar does not tell assistive technology that it can take the focus"
    start = calendar.day_column()
    widest = start + calendar.advice_column() - facts.SPLITTER_SNAP_LIMIT
    value = calendar.bar.node.queryValue()
    found = (value.currentValue, value.minimumValue, value.maximumValue)
    assert found == (start, facts.SPLITTER_NARROWEST, widest), \
        f"the bar's value, narrowest and widest are {found}; the day column is {start} pixels wide and can be " \
        f"{facts.SPLITTER_NARROWEST} to {widest}"

    heard = len(announced)
    after(["F8", "Right"], calendar.value, start + facts.SPLITTER_STEP, "the bar's value")
    assert atspi.pump_until(lambda: facts.SPLITTER_NAME in announced[heard:]), \
        f"the bar did not announce its new value; the announcements heard: {announced[heard:]}"
    after(["ctrl+Left"], calendar.value, start + facts.SPLITTER_STEP - 1, "the bar's value")
    after(["Home"], calendar.value, facts.SPLITTER_NARROWEST, "the bar's value")
    after(["End"], calendar.value, widest, "the bar's value")
    after(["Escape"], calendar.value, start, "the bar's value")
    assert calendar.day_column() == start, f"the bar's value is {start}, the day column {calendar.day_column()}"
