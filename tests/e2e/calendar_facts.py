# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What the end-to-end tests expect of the program, written out by hand once for all of them: the
windows' titles, the names by which a screen reader finds their components, the calendar's
designed place and size, the address handed to the browser, the line said for a display that
cannot be reached, and for each day of March 2011 its date as a screen reader says it and its
advice. None of it is read from the program's own tables:
a test that compared the program with a copy of itself could not fail."""

from typing import NamedTuple

TITLE = "Лунный календарь посадок на март 2011"
ABOUT_TITLE = "О программе"

# The names a screen reader reads.
MAIN_ID = "FrmMain"  # the calendar's window as UI Automation tells it apart (its AutomationId)
DAY_LIST = "Март 2011"  # the list of days, named after the heading above it
ADVICE_HEADING = "Описание"  # the description of the advice, the heading above it
QUESTION_MARK = "О программе"  # "?", by what it opens
SPLITTER_NAME = "Ширина столбца дней"  # the bar between the day list and the advice, by what it sets
ABOUT_HEADING = "Лунный календарь посадки растений 2011"  # the About dialog's title line
HISTORY = "История изменений"  # the About dialog's change history
NEWEST_CHANGE = "1.003 (16.02.2011) - Исправлены небольшие ошибки"  # the history's first line
# The context menu of the history, in Qt's Russian, top to bottom: each item as it reads on the
# screen, without the key beside it ("Ctrl+Z", in Latin letters in every language).
HISTORY_MENU = ("Отменить действие", "Повторить действие", "Вырезать", "Копировать", "Вставить", "Удалить",
                "Выделить всё")
ADDRESS_DESCRIPTION = "Сайт программы, открывается в браузере"  # the web address, by what it does

# The bar between the columns, in Qt's pixels: Left and Right move it this far; the day column is
# never narrower than this, and the advice column never narrower than the snap limit, under which
# a day column snaps to the narrowest.
SPLITTER_STEP = 10
SPLITTER_NARROWEST = 1
SPLITTER_SNAP_LIMIT = 30
# The day column's designed width, which it has at the start where the desktop's text fits it (the
# qt and gnome set-ups).
DAY_COLUMN_WIDTH = 170

# The calendar's frame's designed top-left corner on the screen, and its client area's size.
DESIGNED_FRAME = (268, 195)
DESIGNED_SIZE = (716, 429)

# The Windows Installer package: the program's Russian name (its desktop entry's and AppStream's),
# its maker, and what the Start menu's shortcut says of it; the upgrade code, the same for every
# release, is what makes a newer package replace an older one.
INSTALLER_NAME = "Лунный календарь посадок"
INSTALLER_PUBLISHER = "Разработчики «Лунного календаря посадок»"
INSTALLER_DESCRIPTION = "Советы по работе с растениями на каждый день марта 2011 года"
UPGRADE_CODE = "{A9A48067-6E60-481B-877C-B02F5208AFA3}"
INSTALLER_LANGUAGE = 1049  # Russian
INSTALLER_CODEPAGE = 1251  # Cyrillic


def no_display_reached(*displays):
    """The line the program says on standard error when it can reach none of the displays Qt would
    use, named in Qt's order as "the X display :87" or "the Wayland display wayland-1"."""
    return ("lunar-calendar: no graphical display is available (cannot reach %s); start it from a desktop "
            "session, or set DISPLAY to a display that is running." % " nor ".join(displays))


def web_address(site):
    """What the browser is asked to open for the About dialog's address: the site the program was
    built with, always as a web address."""
    return "http://" + site


class Day(NamedTuple):
    date: str  # as a screen reader says it
    advice: str


class Days(dict):
    """The days of March 2011; one that is not there raises LookupError."""

    def __missing__(self, day):
        raise LookupError("there is no day %r in March 2011; the calendar's days are 1 to %d" % (day, len(self)))


# Days 4 and 19 are the new moon and the full moon.
DAYS = Days({
    1: Day("вторник, 1 марта 2011", "Неблагоприятный день для посева, посадки и пересадки растений."),
    2: Day("среда, 2 марта 2011", "Занимаемся удалением больных и неправильно развивающихся растений."),
    3: Day("четверг, 3 марта 2011", "Подходящий день для посева и внесения удобрений."),
    4: Day("пятница, 4 марта 2011", "Новолуние. Растениями не занимаемся."),
    5: Day("суббота, 5 марта 2011", "Сегодня рекомендуется осуществить полив комнатных растений."),
    6: Day("воскресенье, 6 марта 2011", "Проведите посадку в теплицах лука, чеснока, жгучего перца."),
    7: Day("понедельник, 7 марта 2011", "Благоприятное время для посадки и опрыскивания."),
    8: Day("вторник, 8 марта 2011", "Идеальная пора для посадки и пересадки комнатных растений."),
    9: Day("среда, 9 марта 2011", "Сеем семена перца, баклажанов, томатов, огурцов на рассаду."),
    # The one advice that ends with a blank after its full stop; a screen reader hears it without.
    10: Day("четверг, 10 марта 2011", "Благоприятный день для посева укропа, петрушки, лука, шпината. "),
    11: Day("пятница, 11 марта 2011", "Хороший период для посева бобовых культур."),
    12: Day("суббота, 12 марта 2011", "Подходящее время для обрезки растений и рыхления почвы."),
    13: Day("воскресенье, 13 марта 2011", "Время посева семян цветов на рассаду."),
    14: Day("понедельник, 14 марта 2011", "Займитесь посадкой семян, обрезкой и поливом растений."),
    15: Day("вторник, 15 марта 2011", "Время для посева и посадки растений, не требующих много воды."),
    16: Day("среда, 16 марта 2011", "Хороший день для прививки садовых деревьев и кустарников."),
    17: Day("четверг, 17 марта 2011", "Займитесь пикировкой овощной и цветочной рассады."),
    18: Day("пятница, 18 марта 2011", "Рекомендуется заняться обрезкой и прививкой садовых посадок."),
    19: Day("суббота, 19 марта 2011", "Полнолуние. Нежелательны любые работы с растениями."),
    # "почты" is kept exactly as the calendar gives it.
    20: Day("воскресенье, 20 марта 2011", "Занимаемся рыхлением почты и подкормкой минеральными удобрениями."),
    21: Day("понедельник, 21 марта 2011", "Не забудьте о поливе и подкормке растений настоями органики."),
    22: Day("вторник, 22 марта 2011", "Сегодня можно пикировать рассаду, сажать в горшки декоративные растения."),
    23: Day("среда, 23 марта 2011", "Рекомендуется проведение санитарной обрезки в саду и опрыскивание."),
    24: Day("четверг, 24 марта 2011", "Займитесь защитой ягодных кустарников от болезней и вредителей."),
    25: Day("пятница, 25 марта 2011", "Сегодня также благоприятный день для борьбы с вредителями."),
    26: Day("суббота, 26 марта 2011", "Подходящий день для пикирования овощной и цветочной рассады."),
    27: Day("воскресенье, 27 марта 2011", "Сегодня можно сеять на рассаду сельдерей, низкорослые томаты и цветы."),
    28: Day("понедельник, 28 марта 2011", "Неудачный день для посева, посадок и пересадок."),
    29: Day("вторник, 29 марта 2011", "Займитесь санитарной обрезкой садовых деревьев и кустарников."),
    30: Day("среда, 30 марта 2011", "Рекомендуется рыхление почвы и проведение защитных мероприятий."),
    31: Day("четверг, 31 марта 2011", "Благоприятный день для полива, органических подкормок и обрезки деревьев."),
})


def advice(day):
    """The advice the calendar shows for a day."""
    return DAYS[day].advice


def spoken(day):
    """What a screen reader says of a day chosen in the list: its date, then its advice, without a
    blank at its end."""
    return "%s. %s" % (DAYS[day].date, DAYS[day].advice.rstrip())
