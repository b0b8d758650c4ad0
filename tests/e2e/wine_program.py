#!/usr/bin/python3
"""The Windows program (64-bit) under Wine, used as a user would: it starts with its title and
client size; a click on a day shows other advice, a click on day 1 the advice shown at start; "?"
opens the About dialog, centred on the main window, with its title whole; Escape leaves it open;
a click on the web address reaches the browser through ShellExecuteA; Alt+F4 closes the dialog and
then the program, which ends with status 0. packaging/windows/test-wine.sh runs it.

Wine has no accessibility bus, so the places to click come from the program's layout probe, run
natively on the same display: the calendar's components lie where its layout puts them whatever
the font, and the few places that depend on the font (the rows) are chosen so that they do not.

Environment: LUNAR_EXE the program, LUNAR_PROBE the layout probe, LUNAR_SITE its web address,
LUNAR_SCRATCH where the pictures and logs go."""

import os
import shutil
import subprocess
import tempfile

import driver
from driver import Checks, Program, Rect

driver.require("xdotool", "xwininfo", "import", "compare", "convert")
wine = shutil.which("wine64") or "/usr/lib/wine/wine64"
wineserver = shutil.which("wineserver") or shutil.which("wineserver64") or "/usr/lib/wine/wineserver64"
if not os.access(wine, os.X_OK):
    driver.skip("wine64 is not installed (scripts/packages/wine.txt)")
exe = driver.setting("LUNAR_EXE")
site = driver.setting("LUNAR_SITE")
out = driver.setting("LUNAR_SCRATCH")
os.makedirs(out, exist_ok=True)
checks = Checks()
layout = driver.layout()
prefix_folder = tempfile.mkdtemp(prefix="lunar-wine.")
environment = {"WINEPREFIX": os.path.join(prefix_folder, "prefix"), "WINEDEBUG": "-all", "WINEARCH": "win64"}


def picture(window, name, area=None):
    path = os.path.join(out, name + ".png")
    window.screenshot(path, area)
    return path


def client_window(title, size):
    """The X window showing the client area of the window with this title: the titled window
    itself where the window manager draws the frame, else the window of the client's size inside
    it, where Wine draws its own."""
    window = driver.Window.find(title, timeout=60)
    if window is None or size is None or window.geometry()[2:] == size:
        return window
    for line in driver.run("xwininfo", "-id", window.id, "-tree").splitlines():
        child = line.split()[0] if line.strip().startswith("0x") else None
        if child and driver.Window(child).geometry()[2:] == size:
            return driver.Window(child)
    return window


def title_ink_right(dialog):
    """How far right the title's letters reach, and the dialog's width: a cut title runs to the
    dialog's edge."""
    title = layout["FrmAbout.Label1"]
    width = dialog.geometry().width
    path = picture(dialog, "about-title", Rect(0, title.y, width, title.height))
    # ImageMagick's text form: one "x,y: (r,g,b)  #RRGGBB  ..." line a pixel; the band's left end is
    # the dialog's face, left of where the title starts.
    pixels = [line.split() for line in driver.run("convert", path, "txt:-").splitlines()[1:]]
    face = pixels[0][2]
    return max((int(p[0].split(",")[0]) for p in pixels if p[2] != face), default=-1), width


try:
    # A fresh prefix, without the prompts to install Wine's .NET and HTML engines.
    subprocess.run([wine, "wineboot", "-i"], env=dict(os.environ, **environment, WINEDLLOVERRIDES="mscoree,mshtml="),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([wineserver, "-w"], env=dict(os.environ, **environment))
    fonts = os.path.join(environment["WINEPREFIX"], "drive_c", "windows", "Fonts")
    if not checks.check(os.path.isdir(fonts), "wineboot made a prefix"):
        checks.finish()
    # Wine's message font, "MS Shell Dlg", is its own Tahoma, which Debian's wine64 does not find in
    # fonts-wine by itself (Qt would fall back to a serif face). Only the regular face: Wine draws
    # the bold headings with broken strokes from tahomabd.ttf, and emboldens the regular face well.
    if os.path.exists("/usr/share/wine/fonts/tahoma.ttf"):
        shutil.copy("/usr/share/wine/fonts/tahoma.ttf", fonts)

    browser = driver.Browser(prefix_folder)
    with Program(executable=wine, args=[exe], env=environment, browser=browser, qt_platform=None,
                 stderr=os.path.join(out, "program.log")) as program:
        main = client_window(driver.TITLE, layout["FrmMain"][2:])
        if not checks.check(main is not None, "the main window is shown with its title"):
            checks.finish()
        client, _ = main.placed()
        checks.check(client[2:] == layout["FrmMain"][2:], f"client area {client.width}x{client.height}")
        advice = layout["FrmMain.LblContent"]
        start = picture(main, "advice-start", advice)

        # Rows are as high as a line of the list's font: the middle of the list is on some day
        # after the first whatever the font, and its top edge on the first day.
        days = layout["FrmMain.ListBoxLeft"]
        main.click(days)
        checks.check(driver.wait_until(lambda: not driver.same_picture(start, picture(main, "advice-other", advice)), 5),
                     "a click on another day shows other advice")
        main.click((days.centre[0], days.y + 3))
        checks.check(driver.wait_until(lambda: driver.same_picture(start, picture(main, "advice-day1", advice)), 5),
                     "a click on day 1 shows the advice shown at start")

        main.click(layout["FrmMain.Button1"])
        about = client_window(driver.ABOUT_TITLE, None)
        if checks.check(about is not None, "? opens the About dialog"):
            dialog, _ = about.placed()
            offset = (dialog.x - client.x, dialog.y - client.y)
            centred = ((client.width - dialog.width) // 2, (client.height - dialog.height) // 2)
            checks.check(offset == centred, f"the {dialog.width}x{dialog.height} dialog is centred on the main window "
                                            f"({offset}, expected {centred})")
            ink, width = title_ink_right(about)
            checks.check(0 < ink < width - 4, f"the title is whole: its letters end at x={ink}, the dialog at {width}")
            picture(about, "about")

            about.activate()
            driver.keys("Escape")
            checks.check(not about.gone(timeout=0.5), "Escape leaves the dialog open")
            # The address's first letters, in any font.
            address = layout["FrmAbout.Label3"]
            about.click((address.x + 8, address.centre[1]))
            arrived = browser.wait(10)
            # Wine's winebrowser canonicalises the address and may add the root path's slash.
            checks.check(arrived in (["http://" + site], ["http://" + site + "/"]),
                         f"the address reached the browser through ShellExecuteA: {arrived}")
            checks.check(about.viewable(), "the dialog stays open after the address")
            about.close_with_alt_f4()
            checks.check(about.gone(), "Alt+F4 closes the dialog")

        main.close_with_alt_f4()
        status = program.exit_status(timeout=10)
        checks.check(status == 0, f"Alt+F4 closes the main window and the program ends with status 0 ({status})")
finally:
    subprocess.run([wineserver, "-k"], env=dict(os.environ, **environment), stderr=subprocess.DEVNULL)
    shutil.rmtree(prefix_folder, ignore_errors=True)
print("pictures and logs: " + out)
checks.finish()
