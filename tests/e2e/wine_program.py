# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The Windows program (64-bit) under Wine, used as a user would: it starts with its title and
client size; a click on a day shows other advice, a click on day 1 the advice shown at start; "?"
opens the About dialog, centred on the main window, with its title whole; Escape leaves it open;
the history's context menu reads in Russian; a click on the web address reaches the browser through
ShellExecuteA; OK closes it and the calendar takes input again; Alt+F4 closes the dialog and then
the program, which ends with status 0.
packaging/windows/test-wine.sh runs it.

Wine has no accessibility bus, so the places to click come from the program's layout probe, run
natively on the same display: the calendar's components lie where its layout puts them whatever
the font, and the few places that depend on the font (the rows) are chosen so that they do not.
Qt shows its menus to no accessibility bus either, so the history's context menu is read off the
screen by tesseract's OCR.

Environment: LUNAR_EXE the program, LUNAR_PROBE the layout probe, LUNAR_SITE its web address,
LUNAR_SCRATCH where the pictures and logs go (a folder for each test)."""

import difflib
import os
import re
import shutil
import subprocess
import tempfile
from types import SimpleNamespace

import pytest

import calendar_facts as facts
import driver
from driver import Rect

pytestmark = pytest.mark.tools("xdotool", "xwininfo", "import", "compare", "convert")

WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
WINESERVER = shutil.which("wineserver") or shutil.which("wineserver64") or "/usr/lib/wine/wineserver64"


@pytest.fixture(scope="module")
def wine(display):
    """A fresh 64-bit Wine prefix, without the prompts to install Wine's .NET and HTML engines; its
    server is ended after the file's tests."""
    if not os.access(WINE, os.X_OK):
        pytest.skip("wine64 is not installed (scripts/packages/wine.txt)")
    folder = tempfile.mkdtemp(prefix="lunar-wine.")
    environment = {"WINEPREFIX": os.path.join(folder, "prefix"), "WINEDEBUG": "-all", "WINEARCH": "win64"}
    try:
        subprocess.run([WINE, "wineboot", "-i"], env=dict(os.environ, **environment, WINEDLLOVERRIDES="mscoree,mshtml="),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=dict(os.environ, **environment))
        fonts = os.path.join(environment["WINEPREFIX"], "drive_c", "windows", "Fonts")
        assert os.path.isdir(fonts), "wineboot made no prefix"
        # Wine's message font, "MS Shell Dlg", is its own Tahoma, which Debian's wine64 does not find
        # in fonts-wine by itself (Qt would fall back to a serif face). Only the regular face: Wine
        # draws the bold headings with broken strokes from tahomabd.ttf, and emboldens the regular
        # face well.
        if os.path.exists("/usr/share/wine/fonts/tahoma.ttf"):
            shutil.copy("/usr/share/wine/fonts/tahoma.ttf", fonts)
        yield SimpleNamespace(folder=folder, environment=environment)
    finally:
        subprocess.run([WINESERVER, "-k"], env=dict(os.environ, **environment), stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def browser(wine):
    """The browser stand-in, where Wine's winebrowser finds xdg-open."""
    with open(os.path.join(wine.folder, "browser.log"), "w"):
        pass
    return driver.Browser(wine.folder)


@pytest.fixture(scope="module")
def exe():
    if not os.environ.get("LUNAR_EXE"):
        pytest.skip("LUNAR_EXE is not set (packaging/windows/test-wine.sh runs this test)")
    return os.environ["LUNAR_EXE"]


@pytest.fixture
def program(start, wine, exe, browser, scratch):
    """The .exe under Wine, with the browser stand-in."""
    return start(executable=WINE, args=[exe], env=wine.environment, browser=browser, qt_platform=None,
                 stderr=os.path.join(scratch, "program.log"))


def picture(window, folder, name, area=None):
    path = os.path.join(folder, name + ".png")
    window.screenshot(path, area)
    return path


def client_window(title, size=None):
    """The X window showing the client area of the window with this title: the titled window
    itself where the window manager draws the frame, else the window of the client's size inside
    it, where Wine draws its own."""
    window = driver.Window.find(title, timeout=60)
    if size is None or window.geometry()[2:] == size:
        return window
    for line in driver.run("xwininfo", "-id", window.id, "-tree").splitlines():
        child = line.split()[0] if line.strip().startswith("0x") else None
        if child and driver.Window(child).geometry()[2:] == size:
            return driver.Window(child)
    return window


@pytest.fixture
def main(program, layout):
    """The main window's client area, once placed."""
    window = client_window(facts.TITLE, layout["FrmMain"][2:])
    window.placed()
    return window


@pytest.fixture
def about(main, layout):
    """The About dialog, opened with "?", once placed."""
    main.click(layout["FrmMain.Button1"])
    window = client_window(facts.ABOUT_TITLE)
    window.placed()
    return window


def test_the_window_has_its_title_and_client_size(main, layout):
    client, _ = main.placed()
    assert client[2:] == layout["FrmMain"][2:], f"the client area is {client.width}x{client.height}"


def test_a_click_on_a_day_shows_its_advice(main, layout, scratch):
    advice = layout["FrmMain.LblContent"]
    start = picture(main, scratch, "advice-start", advice)
    # Rows are as high as a line of the list's font: the middle of the list is on some day after
    # the first whatever the font, and its top edge on the first day.
    days = layout["FrmMain.ListBoxLeft"]
    main.click(days)
    assert driver.wait_until(lambda: not driver.same_picture(start, picture(main, scratch, "advice-other", advice)), 5), \
        "a click on another day left the advice as it was"
    main.click((days.centre[0], days.y + 3))
    assert driver.wait_until(lambda: driver.same_picture(start, picture(main, scratch, "advice-day1", advice)), 5), \
        "a click on day 1 did not bring back the advice shown at start"


def test_the_about_dialog_is_centred(main, about):
    client, _ = main.placed()
    dialog, _ = about.placed()
    offset = (dialog.x - client.x, dialog.y - client.y)
    centred = driver.centred((0, 0), client[2:], dialog[2:])
    assert offset == centred, f"the {dialog.width}x{dialog.height} dialog lies at {offset} on the main window"


def test_the_about_dialog_title_is_whole(about, layout, scratch):
    """A cut title runs to the dialog's edge."""
    title = layout["FrmAbout.Label1"]
    width = about.geometry().width
    path = picture(about, scratch, "about-title", Rect(0, title.y, width, title.height))
    picture(about, scratch, "about")
    # ImageMagick's text form: one "x,y: (r,g,b)  #RRGGBB  ..." line a pixel; the band's left end is
    # the dialog's face, left of where the title starts.
    pixels = [line.split() for line in driver.run("convert", path, "txt:-").splitlines()[1:]]
    face = pixels[0][2]
    ink = max((int(p[0].split(",")[0]) for p in pixels if p[2] != face), default=-1)
    assert 0 < ink < width - 4, f"the title's letters end at x={ink}, the dialog at {width}"


# Qt's context menu of a text box, which Qt draws itself: its items in English, and the first word
# of each in Qt's Russian translation.
ENGLISH_ITEMS = ("Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All")
RUSSIAN_ITEMS = ("Отменить", "Повторить", "Вырезать", "Копировать", "Вставить", "Удалить", "Выделить")


@pytest.fixture
def ocr():
    """tesseract with its English and Russian models."""
    missing = {"eng", "rus"} - set(driver.run("tesseract", "--list-langs").split())
    if missing:
        pytest.skip("tesseract's %s model missing (scripts/packages/wine.txt)" % " and ".join(sorted(missing)))


def program_windows(exe):
    """The ids of the program's visible X windows: Wine names their class after the .exe."""
    pattern = "^" + re.escape(os.path.basename(exe)) + "$"
    return set(driver.run("xdotool", "search", "--onlyvisible", "--class", pattern).split())


def drawn_picture(area, screen_before, folder):
    """A picture of 'area' of the screen once something is drawn there: two pictures in a row the
    same, of more than one colour, and unlike the area in 'screen_before'; None if there is none
    within 5 s."""
    path, previous, before = (os.path.join(folder, name) for name in ("menu.png", "menu-previous.png",
                                                                       "menu-before.png"))
    driver.run("convert", screen_before, "-crop", f"{area.width}x{area.height}+{area.x}+{area.y}", "+repage",
               before, check=True)
    driver.screenshot(previous, area)

    def drawn():
        driver.screenshot(path, area)
        if (driver.same_picture(path, previous) and not driver.same_picture(path, before)
                and driver.run("identify", "-format", "%k", path).strip() != "1"):
            return True
        shutil.copy(path, previous)
        return False
    return path if driver.wait_until(drawn, 5) else None


@pytest.fixture
def history_menu(about, layout, exe, scratch):
    """A picture of the context menu that a right click on the middle of the About dialog's history
    opens (under Wine a window of its own); Escape closes the menu afterwards, whatever happened."""
    windows = program_windows(exe)
    screen_before = os.path.join(scratch, "screen-before.png")
    driver.screenshot(screen_before)
    menu = None
    try:
        about.click(layout["FrmAbout.Memo1"], button=3)
        opened = driver.wait_until(lambda: program_windows(exe) - windows, 5)
        if not opened:
            raise driver.NotFound("no window of the program opened within 5 s of a right click on the history; "
                                  "its windows: %s" % driver.listing(sorted(program_windows(exe))))
        menu = driver.Window(opened.pop())
        assert driver.wait_until(menu.viewable, 5), f"the menu's window {menu} was never shown"
        area = driver.on_screen(menu.geometry())
        path = drawn_picture(area, screen_before, scratch)
        assert path, f"the history's context menu ({area}) showed nothing steady within 5 s"
        driver.screenshot(os.path.join(scratch, "screen-menu.png"))
        yield path
    finally:
        driver.keys("Escape")
        if menu is not None:
            menu.gone()


def read_text(path, language):
    """What tesseract reads in a picture of a menu with its model for 'language', the picture made
    grey, stretched to full contrast, enlarged three times and made black and white first, so that
    the greyed-out items read as well as the others."""
    prepared = path[:-len(".png")] + "-" + language + ".png"
    driver.run("convert", path, "-colorspace", "Gray", "-normalize", "-resize", "300%", "-threshold", "80%",
               prepared, check=True)
    result = subprocess.run(["tesseract", prepared, "stdout", "-l", language, "--psm", "6"], capture_output=True,
                            text=True)
    assert result.returncode == 0, f"tesseract -l {language} failed on {prepared}: {result.stderr.strip()}"
    return " / ".join(line.strip() for line in result.stdout.splitlines() if line.strip())


@pytest.mark.tools("tesseract", "identify")
def test_the_history_context_menu_is_russian(ocr, history_menu):
    """Qt's English items read exactly with the English model, so none may be there; the Russian
    ones are found by the Russian model, allowing for a misread letter or two and an item missed."""
    english = read_text(history_menu, "eng")
    seen = [item for item in ENGLISH_ITEMS if re.search(r"\b" + r"\s+".join(item.split()) + r"\b", english)]
    assert not seen, (f"the history's context menu shows Qt's English items {', '.join(seen)}; "
                      f"tesseract's English model read: {english!r}")
    russian = read_text(history_menu, "rus")
    words = re.findall(r"\w+", russian)
    found = [item for item in RUSSIAN_ITEMS if difflib.get_close_matches(item, words, n=1, cutoff=0.75)]
    assert len(found) >= 5, (f"the history's context menu shows {len(found)} of Qt's {len(RUSSIAN_ITEMS)} "
                             f"Russian items ({', '.join(found) or 'none'}); "
                             f"tesseract's Russian model read: {russian!r}")


def click_address(dialog, layout):
    """A click on the address's first letters, in any font, in the dialog's client area 'dialog'
    (a Rect on the screen)."""
    address = layout["FrmAbout.Label3"]
    driver.click_at(dialog.x + address.x + 8, dialog.y + address.centre[1])


def test_escape_leaves_the_about_dialog_open(about, layout, browser):
    dialog = about.geometry()
    about.activate()
    driver.keys("Escape")
    # A click on the address after Escape reaches the browser once Escape has been handled.
    click_address(dialog, layout)
    driver.wait_until(lambda: browser.opened() or not about.viewable(), 10)
    still_open, opened = about.viewable(), browser.opened()
    assert still_open, "Escape closed the About dialog"
    assert opened, "a click on the address after Escape did not reach the browser"


def test_the_address_reaches_the_browser_through_shellexecute(about, layout, browser, site):
    click_address(about.geometry(), layout)
    arrived = browser.wait(10)
    # Wine's winebrowser canonicalises the address and may add the root path's slash.
    address = facts.web_address(site)
    assert arrived in ([address], [address + "/"]), f"the browser was handed {arrived}"
    still_open = about.viewable()
    assert still_open, "the dialog closed after the address was clicked"


def test_ok_closes_the_dialog_and_the_calendar_takes_input_again(main, about, layout, scratch):
    about.click(layout["FrmAbout.Button1"])
    closed = about.gone()
    assert closed, "a click on OK left the About dialog open"
    # The calendar takes clicks again: one on another day changes the advice.
    advice = layout["FrmMain.LblContent"]
    start = picture(main, scratch, "advice-start", advice)
    main.click(layout["FrmMain.ListBoxLeft"])
    assert driver.wait_until(lambda: not driver.same_picture(start, picture(main, scratch, "advice-other", advice)), 5), \
        "after OK the calendar took no click"


def test_alt_f4_closes_the_dialog_then_the_program(program, main, about):
    about.close_with_alt_f4()
    closed = about.gone()
    assert closed, "Alt+F4 left the About dialog open"
    main.close_with_alt_f4()
    status = program.exit_status(timeout=10)
    assert status == 0, f"after Alt+F4 on the main window the program ended with status {status}"
