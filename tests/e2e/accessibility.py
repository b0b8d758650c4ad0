#!/usr/bin/python3
"""The running program read the way a screen reader reads it, over AT-SPI: the window, the day
list with its dates and moon phases, the advice and its change announced, "?" by its spoken name,
and in the About dialog the history and the web address."""

import driver
from driver import Checks, Program

driver.require("xdotool")
site = driver.setting("LUNAR_SITE")
checks = Checks()
DAY1 = "Неблагоприятный день для посева, посадки и пересадки растений."
DAY5 = "Сегодня рекомендуется осуществить полив комнатных растений."


def read_the_calendar(app):
    window = app.find("frame", driver.TITLE)
    if not checks.check(window is not None, "its window is a frame named after its title"):
        return None
    days = window.find("list", "Март 2011")
    if checks.check(days is not None, "the day list reads as a list named 'Март 2011'"):
        items = days.children()
        checks.check([item.name for item in items] == [str(n) for n in range(1, 32)], "its items are named 1..31")
        spoken = {int(item.name): item.description for item in items if item.name.isdigit()}
        for day, description in [(1, "вторник, 1 марта 2011"), (4, "пятница, 4 марта 2011, новолуние"),
                                 (19, "суббота, 19 марта 2011, полнолуние"), (31, "четверг, 31 марта 2011")]:
            checks.check(spoken.get(day) == description, f"day {day} is described as {spoken.get(day)!r}")
    return window


def read_the_about_dialog(app, program):
    about = app.find(("dialog", "frame"), driver.ABOUT_TITLE)
    if not checks.check(about is not None, "the About dialog reads as 'О программе'"):
        return
    history = about.find("text", "История изменений")
    text = history.text() if history is not None else ""
    checks.check(text.startswith("1.003 (16.02.2011) - Исправлены небольшие ошибки"), "the history is readable")
    checks.check(about.find("label", site) is not None, f"the address {site} is readable")
    ok = about.find("push button", "OK")
    if checks.check(ok is not None, "OK is a button named 'OK'"):
        ok.press()
        checks.check(program.about_window(timeout=0).gone(), "pressing OK closes the dialog")


with driver.AccessibilityBus():
    # Listening from before the start: the program learns at its start what is listened for.
    heard = driver.listen("object:property-change:accessible-name")
    with Program(accessible=True) as program:
        app = driver.accessible_program(program)
        if checks.check(app is not None, "the program is on the accessibility bus"):
            window = read_the_calendar(app)
        if app is not None and window is not None:
            advice = window.find("label")
            checks.check(advice is not None and advice.name == DAY1, "the advice of day 1 is readable")
            question = window.find("push button", "О программе")
            checks.check(question is not None, "'?' is spoken as 'О программе'")

            # A change of day is announced: the advice's name changes and the bus carries the event.
            program.main_window().activate()
            driver.keys("Home", "Down", "Down", "Down", "Down")
            checks.check(driver.pump_until(lambda: DAY5 in heard), "the change to day 5 was announced")
            checks.check(driver.wait_until(lambda: advice.name == DAY5), "after choosing day 5 its advice is readable")

            if question is not None:
                question.click()
                read_the_about_dialog(app, program)
checks.finish()
