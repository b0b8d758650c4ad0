# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What the end-to-end tests expect of the program: the windows' titles, the names by which a
screen reader finds their components, the calendar's designed place and size, the address handed
to the browser, the line said for a display that cannot be reached, for each day of March 2011 its date as a screen reader says it and its advice, and
what the Windows Installer package says of the program. They are written out by hand once, in
tests/calendar_facts.json, which the Qt tests read too (tests/calendarfacts.h). None of it is read
from the program's own tables: a test that compared the program with a copy of itself could not
fail."""

import json
import os
from typing import NamedTuple

FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "calendar_facts.json")


class Facts(dict):
    """The file's facts; one that is not there raises LookupError, naming it."""

    def __missing__(self, key):
        raise LookupError("the expected facts %s have no %r" % (os.path.normpath(FILE), key))


with open(FILE, encoding="utf-8") as source:
    _facts = json.load(source, object_hook=Facts)

TITLE = _facts["title"]
ABOUT_TITLE = _facts["about_title"]

# The names a screen reader reads.
_names = _facts["names"]
MAIN_ID = _names["main_window_id"]  # the calendar's window as UI Automation tells it apart (its AutomationId)
DAY_LIST = _names["day_list"]  # the list of days, named after the heading above it
ADVICE_HEADING = _names["advice_heading"]  # the description of the advice, the heading above it
QUESTION_MARK = _names["question_mark"]  # "?", by what it opens
SPLITTER_NAME = _names["splitter"]  # the bar between the day list and the advice, by what it sets
ABOUT_HEADING = _names["about_heading"]  # the About dialog's title line
HISTORY = _names["history"]  # the About dialog's change history
NEWEST_CHANGE = _facts["history"][0]  # the history's first line
# The context menu of the history, in Qt's Russian, top to bottom: each item as it reads on the
# screen, without the key beside it ("Ctrl+Z", in Latin letters in every language).
HISTORY_MENU = tuple(_facts["history_menu"])
ADDRESS_DESCRIPTION = _names["address_description"]  # the web address, by what it does

# The bar between the columns, in Qt's pixels: Left and Right move it this far; the day column is
# never narrower than this, and the advice column never narrower than the snap limit, under which
# a day column snaps to the narrowest.
SPLITTER_STEP = _facts["splitter"]["step"]
SPLITTER_NARROWEST = _facts["splitter"]["narrowest"]
SPLITTER_SNAP_LIMIT = _facts["splitter"]["snap_limit"]
# The day column's designed width, which it has at the start where the desktop's text fits it (the
# qt and gnome set-ups).
DAY_COLUMN_WIDTH = _facts["designed"]["day_column_width"]

# The calendar's frame's designed top-left corner on the screen, and its client area's size.
DESIGNED_FRAME = tuple(_facts["designed"]["calendar_frame"])
DESIGNED_SIZE = tuple(_facts["designed"]["calendar_size"])

# The Windows Installer package: the program's Russian name (its desktop entry's and AppStream's),
# its maker, and what the Start menu's shortcut says of it; the upgrade code, the same for every
# release, is what makes a newer package replace an older one.
_installer = _facts["installer"]
INSTALLER_NAME = _installer["name"]
INSTALLER_PUBLISHER = _installer["publisher"]
INSTALLER_DESCRIPTION = _installer["description"]
UPGRADE_CODE = _installer["upgrade_code"]
INSTALLER_LANGUAGE = _installer["language"]  # Russian
INSTALLER_CODEPAGE = _installer["codepage"]  # Cyrillic


def no_display_reached(*displays):
    """The line the program says on standard error when it can reach none of the displays Qt would
    use, named in Qt's order as "the X display :87" or "the Wayland display wayland-1"."""
    return _facts["no_display_reached"] % " nor ".join(displays)


def web_address(site):
    """What the browser is asked to open for the About dialog's address: the site the program was
    built with, always as a web address."""
    return _facts["address"]["scheme"] + site


class Day(NamedTuple):
    date: str  # as a screen reader says it
    advice: str


class Days(dict):
    """The days of March 2011; one that is not there raises LookupError."""

    def __missing__(self, day):
        raise LookupError("there is no day %r in March 2011; the calendar's days are 1 to %d" % (day, len(self)))


# Days 4 and 19 are the new moon and the full moon; the file's notes say what is odd about a day.
DAYS = Days({day["day"]: Day(day["date"], day["advice"]) for day in _facts["days"]})


def advice(day):
    """The advice the calendar shows for a day."""
    return DAYS[day].advice


def spoken(day):
    """What a screen reader says of a day chosen in the list: its date, then its advice, without a
    blank at its end."""
    return "%s. %s" % (DAYS[day].date, DAYS[day].advice.rstrip())
