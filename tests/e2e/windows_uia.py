# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The Windows program as a Windows screen reader gets it, through UI Automation: what the reader
tests/windows/uia_reader.cpp found under Wine 10, compared with the expected facts. The calendar's
window by its name and AutomationId; the day list's 31 days by name and description; each day,
moved to with the keyboard (Home, then Down), heard as a focus event on that day's item with its
date and advice; "?" as a button named for what it opens, which Tab reaches; the About dialog,
opened with Space, on OK; its history and web address, which Tab reaches; OK, which gives the
calendar the focus back; and the program's end with status 0.
packaging/windows/test-uia.sh runs the reader and then this file.

Environment: LUNAR_UIA_OUTPUT the reader's output, LUNAR_SITE the program's web address."""

import os
from types import SimpleNamespace

import pytest

import calendar_facts as facts
from driver.errors import NotFound, listing

# The fields of each kind of line the reader writes, after the kind.
FIELDS = {
    "window": ("review", "type", "name", "automation_id", "framework"),
    "element": ("review", "depth", "type", "name", "automation_id", "description"),
    "key": ("key",),
    "focus": ("type", "name", "automation_id", "description", "value", "parent"),
    "refocus": ("title",),
    "note": ("text",),
    "exit": ("status",),
    "end": ("status",),
}

# The reader's reviews of the windows, in words.
REVIEWS = {"main": "the calendar's window", "main-end": "the calendar's window with day 31 chosen",
           "about": "the About dialog"}

# What Wine 10 gives for a text box's Value property: E_NOTIMPL (a stub). A later Wine that gives
# the text makes the history's test read it.
NOT_IMPLEMENTED = "<0x80004001>"


def unescaped(field):
    out, characters = [], iter(field)
    for c in characters:
        out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}[next(characters)] if c == "\\" else c)
    return "".join(out)


def described(element):
    text = "%s %r" % (element.type, element.name)
    if element.automation_id:
        text += " (%s)" % element.automation_id
    if getattr(element, "description", ""):
        text += " described as %r" % element.description
    return text


class Reading:
    """The reader's output: its windows and reviews, and the focus events after each key."""

    def __init__(self, path):
        self.windows, self.reviews, self.notes, self.refocused = {}, {}, [], []
        self.keys = [None]  # None: before the first key
        self.heard = {None: []}
        self.exit = self.end = None
        with open(path, encoding="utf-8") as output:
            for line in output.read().splitlines():
                kind, *values = line.split("\t")
                fields = FIELDS.get(kind)
                if fields is None or len(values) != len(fields):
                    raise ValueError("the reader wrote a line of no known form: %r" % line)
                item = SimpleNamespace(**dict(zip(fields, map(unescaped, values))))
                if kind == "window":
                    self.windows[item.review] = item
                elif kind == "element":
                    item.depth = int(item.depth)
                    self.reviews.setdefault(item.review, []).append(item)
                elif kind == "key":
                    self.keys.append(item.key)
                    self.heard[item.key] = []
                elif kind == "focus":
                    self.heard[self.keys[-1]].append(item)
                elif kind == "note":
                    self.notes.append(item.text)
                elif kind == "refocus":
                    self.refocused.append(item.title)
                else:
                    setattr(self, kind, int(item.status))

    def window(self, review):
        if review not in self.windows:
            raise NotFound("the reader did not review %s; it reviewed: %s; its notes: %s"
                           % (REVIEWS[review], listing(REVIEWS.get(r, r) for r in self.windows),
                              listing(self.notes)))
        return self.windows[review]

    def review(self, review):
        self.window(review)
        return self.reviews.get(review, [])

    def find(self, review, type, name):
        """The first element of a review with this control type and name."""
        found = next((e for e in self.review(review) if e.type == type and e.name == name), None)
        if found is None:
            raise NotFound("no %s named %r in %s; its %ss: %s"
                           % (type, name, REVIEWS[review], type, listing(described(e) for e in self.review(review)
                                                                        if e.type == type)))
        return found

    def children(self, review, parent):
        """The elements right below 'parent' in a review."""
        elements = self.review(review)
        start = elements.index(parent) + 1
        below = []
        for element in elements[start:]:
            if element.depth <= parent.depth:
                break
            if element.depth == parent.depth + 1:
                below.append(element)
        return below

    def after(self, key):
        """The focus events that came after a key, until the next one."""
        if key not in self.heard:
            raise NotFound("the reader never pressed %s; it pressed: %s; its notes: %s"
                           % (key, listing(k for k in self.keys if k), listing(self.notes)))
        return self.heard[key]

    def focused(self, key, type, name, when):
        """The focus event after 'key' on an element of this control type and name."""
        events = self.after(key)
        found = next((e for e in events if e.type == type and e.name == name), None)
        if found is None:
            raise NotFound("%s: no focus event on a %s named %r; heard after %s: %s"
                           % (when, type, name, key, listing(described(e) for e in events)))
        return found


@pytest.fixture(scope="module")
def reading():
    path = os.environ.get("LUNAR_UIA_OUTPUT")
    if not path:
        pytest.skip("LUNAR_UIA_OUTPUT is not set (packaging/windows/test-uia.sh runs this test)")
    assert os.path.exists(path), f"the reader wrote nothing: no {path} (see reader.log beside it)"
    return Reading(path)


@pytest.fixture(scope="module")
def day_list(reading):
    return reading.find("main", "List", facts.DAY_LIST)


def test_the_reader_ran_to_its_end_and_the_program_closed(reading):
    assert reading.end == 0 and not reading.notes, \
        f"the reader {'ended with status %s' % reading.end if reading.end is not None else 'was cut short'}; " \
        f"its notes: {listing(reading.notes)}"
    assert reading.exit == 0, f"the program ended with status {reading.exit} when its window was closed"


# Wine 10 gives the keyboard focus to Qt 6.8's theme helper window, which the Windows styles make a
# top-level window (never shown) when they first draw a chosen row; Windows keeps it on the window
# the user works in. The reader gives it back before its next key, as the user's click would.
QT_THEME_HELPER_WINDOW = "QTreeViewThemeHelperWindow"


def test_the_focus_left_the_program_only_for_qts_theme_helper_window(reading):
    others = [title for title in reading.refocused if title != QT_THEME_HELPER_WINDOW]
    assert not others, f"the keyboard focus went to other windows: {listing(others)}"


def automation_id_of(automation_id, name):
    """Whether a UI Automation id is that of the object of this name: Qt 6.4 gives the object's
    name, Qt 6.8 the names of it and its parents from the application (QApplication.FrmMain)."""
    return automation_id == name or automation_id.endswith("." + name)


def test_the_window_is_the_calendar(reading):
    window = reading.window("main")
    assert (window.type, window.name, window.framework) == ("Window", facts.TITLE, "Qt") and \
        automation_id_of(window.automation_id, facts.MAIN_ID), f"the main window reads as {described(window)}, " \
        f"framework {window.framework!r}"


def test_the_day_list_holds_the_days_of_march(reading, day_list):
    """A review finds only the rows in view, so the days are read at the start and again with the
    last day chosen."""
    days = {}
    for review in ("main", "main-end"):
        for item in reading.children(review, reading.find(review, "List", facts.DAY_LIST)):
            days.setdefault(item.name, item)
    names = list(days)
    assert names == [str(day) for day in range(1, 32)], f"the day list's items are named {names}"
    wrong = ["day %s described as %r" % (day, item.description) for day, item in days.items()
             if item.type != "ListItem" or item.description != facts.spoken(int(day))]
    assert not wrong, f"the day list's items that read wrong: {listing(wrong)}"


@pytest.mark.parametrize("day", [pytest.param(day, id=f"day {day}") for day in range(1, 32)])
def test_a_day_moved_to_is_heard(reading, day_list, day):
    key = "Home" if day == 1 else f"Down {day - 1}"
    when = f"day {day}, moved to with {key}"
    item = reading.focused(key, "ListItem", str(day), when)
    assert item.parent == day_list.automation_id, \
        f"{when}: the focus went to an item {day} of {item.parent!r}, not of the day list {day_list.automation_id!r}"
    assert item.description == facts.spoken(day), \
        f"{when}: heard as {item.description!r}, expected {facts.spoken(day)!r}"


def test_question_mark_is_a_button_named_for_what_it_opens(reading):
    reading.find("main", "Button", facts.QUESTION_MARK)


def test_tab_from_the_day_list_reaches_question_mark(reading):
    button = reading.find("main", "Button", facts.QUESTION_MARK)
    heard = reading.focused("Tab", "Button", facts.QUESTION_MARK, 'Tab from the day list to "?"')
    assert heard.automation_id == button.automation_id, f"Tab reached {described(heard)}, not {described(button)}"


def test_space_opens_the_about_dialog_on_ok(reading):
    dialog = reading.window("about")
    assert (dialog.type, dialog.name) == ("Window", facts.ABOUT_TITLE), f"the About dialog reads as {described(dialog)}"
    reading.find("about", "Text", facts.ABOUT_HEADING)
    ok = reading.focused("Space", "Button", "OK", 'Space on "?"')
    assert ok.parent == dialog.automation_id, f"the focus went to {described(ok)} in {ok.parent!r}, not in the dialog"


def test_tab_in_the_about_dialog_reaches_the_history(reading):
    history = reading.focused("Tab in the About dialog 1", "Edit", facts.HISTORY, "Tab from OK")
    # Wine 10 gives no text box's Value: there the name is what is heard.
    if history.value != NOT_IMPLEMENTED:
        assert history.value.startswith(facts.NEWEST_CHANGE), f"the history reads {history.value!r}"


def test_tab_in_the_about_dialog_reaches_the_web_address(reading, site):
    address = reading.focused("Tab in the About dialog 2", "Hyperlink", site, "Tab from the history")
    assert address.description == facts.ADDRESS_DESCRIPTION, f"the web address is described as {address.description!r}"


def test_ok_gives_the_calendar_the_focus_back(reading):
    reading.focused("Tab in the About dialog 3", "Button", "OK", "Tab from the web address")
    button = reading.find("main", "Button", facts.QUESTION_MARK)
    back = reading.focused("Space in the About dialog", "Button", facts.QUESTION_MARK, "Space on OK")
    assert back.automation_id == button.automation_id, f"after OK the focus went to {described(back)}"
