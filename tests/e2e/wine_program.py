"""The Windows program (64-bit) under Wine, used as a user would: it starts with its title and
client size; a click on a day shows other advice, a click on day 1 the advice shown at start; "?"
opens the About dialog, centred on the main window, with its title whole; Escape leaves it open;
a click on the web address reaches the browser through ShellExecuteA; Alt+F4 closes the dialog and
then the program, which ends with status 0. packaging/windows/test-wine.sh runs it.

Wine has no accessibility bus, so the places to click come from the program's layout probe, run
natively on the same display: the calendar's components lie where its layout puts them whatever
the font, and the few places that depend on the font (the rows) are chosen so that they do not.

Environment: LUNAR_EXE the program, LUNAR_PROBE the layout probe, LUNAR_SITE its web address,
LUNAR_SCRATCH where the pictures and logs go (a folder for each test)."""

import os
import shutil
import subprocess
import tempfile
from types import SimpleNamespace

import pytest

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
    window = client_window(driver.TITLE, layout["FrmMain"][2:])
    window.placed()
    return window


@pytest.fixture
def about(main, layout):
    """The About dialog, opened with "?", once placed."""
    main.click(layout["FrmMain.Button1"])
    window = client_window(driver.ABOUT_TITLE)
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
    centred = ((client.width - dialog.width) // 2, (client.height - dialog.height) // 2)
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
    assert arrived in (["http://" + site], ["http://" + site + "/"]), f"the browser was handed {arrived}"
    still_open = about.viewable()
    assert still_open, "the dialog closed after the address was clicked"


def test_alt_f4_closes_the_dialog_then_the_program(program, main, about):
    about.close_with_alt_f4()
    closed = about.gone()
    assert closed, "Alt+F4 left the About dialog open"
    main.close_with_alt_f4()
    status = program.exit_status(timeout=10)
    assert status == 0, f"after Alt+F4 on the main window the program ended with status {status}"
