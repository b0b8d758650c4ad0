# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The running program read the way a screen reader reads it, over AT-SPI: the window, the day
list with each day's date and advice, the advice and its change announced, "?" by its spoken name,
and in the About dialog the history and the web address, a link that the keyboard reaches and
opens; and the press actions through which assistive technology works "?", OK and the address.
What the screen reader Orca says of all this is screen_reader.py's."""

import os

import pytest

import calendar_facts as facts
from driver import atspi, x11
from driver.atspi import roles
from driver.waiting import wait_until

pytestmark = pytest.mark.tools("xdotool")


@pytest.fixture(scope="module")
def heard(accessibility):
    """The names of the nodes that announced a change of name. Listening starts before any
    program of this file starts: the program learns at its start what is listened for."""
    return atspi.listen("object:property-change:accessible-name")


@pytest.fixture(scope="module")
def focused(accessibility):
    """The names of the nodes that announced that they took or lost the keyboard focus."""
    return atspi.listen("object:state-changed:focused")


@pytest.fixture
def window(heard, focused, app):
    """The main window, read as a frame named after its title."""
    return app.find(roles.FRAME, facts.TITLE)


@pytest.fixture
def about(app, window):
    window.find(roles.PUSH_BUTTON, facts.QUESTION_MARK).click()
    return app.find((roles.DIALOG, roles.FRAME), facts.ABOUT_TITLE)


def test_the_day_list_reads_as_a_list_of_the_days_of_march(window):
    items = window.find(roles.LIST, facts.DAY_LIST).children()
    names = [item.name for item in items]
    assert names == [str(n) for n in range(1, 32)], f"the list's items are named {names}"


@pytest.mark.parametrize("day", [
    pytest.param(1, id="1"),
    pytest.param(4, id="4-new-moon"),
    pytest.param(19, id="19-full-moon"),
    pytest.param(31, id="31"),
])
def test_a_day_is_described_by_its_date_and_advice(window, day):
    item = window.find(roles.LIST, facts.DAY_LIST).find(roles.LIST_ITEM, str(day))
    assert item.description == facts.spoken(day)


def test_the_advice_is_readable(window):
    advice = window.find(roles.LABEL, description=facts.ADVICE_HEADING)
    assert advice.name == facts.advice(1)


def test_a_change_of_day_is_announced(program, window, heard):
    advice = window.find(roles.LABEL, description=facts.ADVICE_HEADING)
    program.main_window().activate()
    x11.keys("Home", "Down", "Down", "Down", "Down")
    assert atspi.pump_until(lambda: facts.advice(5) in heard), f"the announcements heard: {heard}"
    assert wait_until(lambda: advice.name == facts.advice(5)), \
        f"after choosing day 5 the advice reads {advice.name!r}"


def test_the_history_is_readable(about):
    text = about.find(roles.TEXT, facts.HISTORY).text()
    assert text.startswith(facts.NEWEST_CHANGE), f"the history reads {text!r}"


def test_two_tabs_from_ok_reach_the_address_and_enter_opens_it(program, about, site, browser, focused, scratch):
    """Real keys through the X server; the focus as a screen reader is told of it; the focus
    frame on the screen."""
    dialog = program.about_window()
    ok = about.find(roles.PUSH_BUTTON, "OK")
    address = about.find(roles.LINK, site)
    assert wait_until(ok.focused), "the About dialog did not open with the focus on OK"
    before = os.path.join(scratch, "address-before.png")
    x11.screenshot(before, address.rect())

    x11.keys("Tab", "Tab")
    assert atspi.pump_until(address.focused), "two Tabs from OK did not bring the focus to the address"
    assert atspi.pump_until(lambda: site in focused), f"the address did not announce its focus: {focused}"
    after = os.path.join(scratch, "address-focused.png")
    x11.screenshot(after, address.rect())
    assert not x11.same_picture(before, after), f"the address shows no focus on the screen: {after}"

    x11.keys("Return")
    opened = browser.wait()
    assert opened == [facts.web_address(site)], f"Enter on the address asked the browser to open {opened}"
    # Typed after Enter, so it shows in the history only if the dialog was still there to take it.
    assert atspi.handled_so_far(about.find(roles.TEXT, facts.HISTORY), dialog), \
        "Enter on the address closed the dialog"
    assert browser.opened() == [facts.web_address(site)], f"the browser was asked more than once: {browser.opened()}"


def test_ok_is_a_button_that_closes_the_dialog(program, about):
    dialog = program.about_window()
    about.find(roles.PUSH_BUTTON, "OK").press()
    closed = dialog.gone()
    assert closed, "pressing OK left the About dialog open"


def test_the_address_opens_through_its_press_action(program, about, site, browser):
    """Switch access and voice control act through a control's accessibility actions, not keys. The
    address reads as a link named after the site (find raises NotFound, naming what is readable
    instead), and do_action raises when it offers no press action."""
    dialog = program.about_window()
    about.find(roles.LINK, site).do_action("Press")
    opened = browser.wait()
    assert opened == [facts.web_address(site)], f"pressing the address asked the browser to open {opened}"
    # Typed after the press, so it shows in the history only if the dialog was still there to take it.
    assert atspi.handled_so_far(about.find(roles.TEXT, facts.HISTORY), dialog), \
        "pressing the address closed the dialog"
    assert browser.opened() == [facts.web_address(site)], f"the browser was asked more than once: {browser.opened()}"


def test_the_question_mark_opens_the_about_dialog_through_its_press_action(program, window):
    """The "?" button is read by the name of what it opens, and offers the press action through
    which switch access and voice control work it (find and press raise NotFound otherwise)."""
    window.find(roles.PUSH_BUTTON, facts.QUESTION_MARK).press()
    program.about_window()  # raises NotFound when the dialog does not come up
