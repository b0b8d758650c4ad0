#!/usr/bin/python3
"""Reads the running program's windows the way a screen reader does, over AT-SPI.

Usage: accessibility_atspi.py PROGRAM SCRATCH_DIR
Needs an X display, a D-Bus session bus and at-spi2-core's accessibility bus.
"""
import os
import subprocess
import sys
import time

import pyatspi

PROGRAM, SCRATCH = sys.argv[1], sys.argv[2]
TITLE = "Лунный календарь посадок на март 2011"
DAY1 = "Неблагоприятный день для посева, посадки и пересадки растений."
DAY5 = "Сегодня рекомендуется осуществить полив комнатных растений."
failures = []


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)


def find(node, predicate, depth=0):
    if node is None or depth > 30:
        return None
    if predicate(node):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), predicate, depth + 1)
        if found is not None:
            return found
    return None


def wait_for(getter, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = getter()
        if value:
            return value
        time.sleep(0.1)
    return getter()


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "lunar-calendar":
            return app
    return None


def by_role_and_name(root, role, name=None):
    return find(root, lambda n: n.getRole() == role and (name is None or n.name == name))


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
program = subprocess.Popen([PROGRAM], env=env)
try:
    app = wait_for(application)
    check(app is not None, "the program is on the accessibility bus")
    if app is None:
        sys.exit(1)
    frame = wait_for(lambda: by_role_and_name(app, pyatspi.ROLE_FRAME, TITLE))
    check(frame is not None, "its window is a frame named after its title")

    days = wait_for(lambda: by_role_and_name(app, pyatspi.ROLE_LIST, "Март 2011"))
    check(days is not None, "the day list reads as a list named 'Март 2011'")
    if days is not None:
        items = [days.getChildAtIndex(i) for i in range(days.childCount)]
        names = [item.name for item in items]
        check(names == [str(n) for n in range(1, 32)], "its items are named 1..31")
        descriptions = {int(item.name): item.description for item in items if item.name.isdigit()}
        check(descriptions.get(1) == "вторник, 1 марта 2011", "day 1 is 'вторник, 1 марта 2011' (%r)" % descriptions.get(1))
        check(descriptions.get(4) == "пятница, 4 марта 2011, новолуние", "day 4 is the new moon (%r)" % descriptions.get(4))
        check(descriptions.get(19) == "суббота, 19 марта 2011, полнолуние", "day 19 is the full moon (%r)" % descriptions.get(19))
        check(descriptions.get(31) == "четверг, 31 марта 2011", "day 31 is a Thursday (%r)" % descriptions.get(31))

    advice = wait_for(lambda: find(app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == DAY1))
    check(advice is not None, "the advice of day 1 is readable")
    button = by_role_and_name(app, pyatspi.ROLE_PUSH_BUTTON, "О программе")
    check(button is not None, "'?' is spoken as 'О программе'")

    # A change of day is announced: the advice's name changes and the bus carries the event.
    announced = []

    def heard(event):
        if event.source is not None and event.source.name == DAY5:
            announced.append(event.type)

    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$"],
                            capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
    subprocess.run(["xdotool", "key", "--window", window, "Home", "Down", "Down", "Down", "Down"], check=True)
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and not announced:
        pyatspi.Registry.pumpQueuedEvents()
        time.sleep(0.05)
    fifth = wait_for(lambda: find(app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == DAY5))
    check(fifth is not None, "after choosing day 5 its advice is readable")
    check(bool(announced), "the change of day was announced (%s)" % announced)

    # The About dialog: the history and the address are readable.
    subprocess.run(["xdotool", "mousemove", "--window", window, "702", "25", "click", "1"], check=True)
    dialog = wait_for(lambda: by_role_and_name(app, pyatspi.ROLE_DIALOG, "О программе")
                      or by_role_and_name(app, pyatspi.ROLE_FRAME, "О программе"))
    check(dialog is not None, "the About dialog reads as 'О программе'")
    if dialog is not None:
        memo = wait_for(lambda: find(dialog, lambda n: n.name == "История изменений"))
        text = memo.queryText().getText(0, -1) if memo is not None else ""
        check(text.startswith("1.003 (16.02.2011) - Исправлены небольшие ошибки"), "the history is readable")
        site = open(os.path.join(SCRATCH, "site")).read().strip()
        check(find(dialog, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == site) is not None,
              "the address %s is readable" % site)
        ok = by_role_and_name(dialog, pyatspi.ROLE_PUSH_BUTTON, "OK")
        if ok is not None:
            ok.queryAction().doAction(0)
finally:
    program.terminate()
    program.wait(timeout=10)

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
