# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The Windows program under Wine, used as a user would: it starts with its title and
client size; a click on a day shows other advice, a click on day 1 the advice shown at start; "?"
opens the About dialog, centred on the main window, with its title whole; Escape leaves it open;
the history's context menu reads in Russian; a click on the web address reaches the browser through
ShellExecuteA; OK closes it and the calendar takes input again; Alt+F4 closes the dialog and then
the program, which ends with status 0.
packaging/windows/test-wine.sh runs it, for the 64-bit program and for the 32-bit one: which it is,
the program's own header says, and it runs under the Wine of that architecture in a prefix of that
architecture (64-bit Windows, or 32-bit Windows).

Wine has no accessibility bus, so the places to click come from the program's layout probe, run
natively on the same display: the calendar's components lie where its layout puts them whatever
the font, and the few places that depend on the font (the rows) are chosen so that they do not.
Qt shows its menus to no accessibility bus either, so the history's context menu is read off the
screen by tesseract's OCR.

Environment: LUNAR_EXE the program, LUNAR_PROBE the layout probe, LUNAR_SITE its web address,
LUNAR_SCRATCH where the pictures and logs go (a folder for each test)."""

import collections
import os
import re
import shutil
import subprocess
import tempfile
from types import SimpleNamespace
from typing import NamedTuple

import pytest

import calendar_facts as facts
from driver import programs, x11
from driver.errors import NotFound, listing
from driver.waiting import run, wait_until
from driver.x11 import Rect

pytestmark = pytest.mark.tools("xdotool", "import", "compare", "convert")


class Wine(NamedTuple):
    """The Wine that runs the programs of one architecture, and the Windows it makes."""
    loader: str
    server: str
    prefix_architecture: str  # WINEARCH
    bits: int  # of the Unix process that runs the Windows program
    package: str  # where Debian's Wine for it comes from


def found(debian, *names):
    """A Wine program where Debian puts it, else the first of 'names' on PATH, else Debian's path
    (which the skip then names)."""
    if os.access(debian, os.X_OK):
        return debian
    return next(filter(None, map(shutil.which, names)), debian)


# Keyed by the machine type in the program's PE header.
WINES = {
    0x8664: Wine(found("/usr/lib/wine/wine64", "wine64"),
                 found("/usr/lib/wine/wineserver64", "wineserver64", "wineserver"), "win64", 64,
                 "wine64 (scripts/packages/wine.txt)"),
    # A 32-bit Windows of its own, as 32-bit Windows users have it, rather than a 64-bit one running
    # it through WoW64.
    0x014C: Wine(found("/usr/lib/wine/wine", "wine"), found("/usr/lib/wine/wineserver32", "wineserver"), "win32", 32,
                 "wine32:i386 (scripts/packages/wine32.txt)"),
}


def machine(path):
    """The machine type in a Windows program's PE header."""
    with open(path, "rb") as program:
        header = program.read(4096)
    assert header[:2] == b"MZ", f"{path} is not a Windows program (no MZ header)"
    pe = int.from_bytes(header[0x3C:0x40], "little")
    assert header[pe:pe + 4] == b"PE\0\0", f"{path} has no PE header at {pe:#x}"
    return int.from_bytes(header[pe + 4:pe + 6], "little")


@pytest.fixture(scope="module")
def exe():
    if not os.environ.get("LUNAR_EXE"):
        pytest.skip("LUNAR_EXE is not set (packaging/windows/test-wine.sh runs this test)")
    return os.environ["LUNAR_EXE"]


@pytest.fixture(scope="module")
def wine(display, exe):
    """A fresh Wine prefix of the program's architecture, without the prompts to install Wine's
    .NET and HTML engines; its server is ended after the file's tests."""
    machine_type = machine(exe)
    assert machine_type in WINES, f"{exe} is for machine type {machine_type:#x}, which no Wine here runs"
    chosen = WINES[machine_type]
    if not os.access(chosen.loader, os.X_OK):
        pytest.skip(f"{chosen.loader} is not installed: {chosen.package}")
    folder = tempfile.mkdtemp(prefix="lunar-wine.")
    environment = {"WINEPREFIX": os.path.join(folder, "prefix"), "WINEDEBUG": "-all",
                   "WINEARCH": chosen.prefix_architecture}
    try:
        subprocess.run([chosen.loader, "wineboot", "-i"],
                       env=dict(os.environ, **environment, WINEDLLOVERRIDES="mscoree,mshtml="),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([chosen.server, "-w"], env=dict(os.environ, **environment))
        fonts = os.path.join(environment["WINEPREFIX"], "drive_c", "windows", "Fonts")
        assert os.path.isdir(fonts), f"{chosen.loader} wineboot made no prefix"
        # Wine's message font, "MS Shell Dlg", is its own Tahoma. Debian 12's Wine 8 does not find it
        # in fonts-wine by itself (Qt would fall back to a serif face), so the regular face is put
        # in the prefix's fonts, and registered there as Windows registers a font: Wine 10's
        # DirectWrite, which Qt 6.8 reads its fonts through, lists only the faces the registry
        # names, and with the file copied but not named it offered the bold face for every text.
        # (fonts-wine's bold face keeps the regular one's drawings at 15 and 16 px, so a bold
        # heading of that size looks regular under Wine; Windows' own Tahoma and Segoe UI do not.)
        if os.path.exists("/usr/share/wine/fonts/tahoma.ttf"):
            shutil.copy("/usr/share/wine/fonts/tahoma.ttf", fonts)
            subprocess.run([chosen.loader, "reg", "add", r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts",
                            "/v", "Tahoma (TrueType)", "/d", "tahoma.ttf", "/f"],
                           env=dict(os.environ, **environment), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True)
            subprocess.run([chosen.server, "-w"], env=dict(os.environ, **environment))
        yield SimpleNamespace(folder=folder, environment=environment, **chosen._asdict())
    finally:
        subprocess.run([chosen.server, "-k"], env=dict(os.environ, **environment), stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def browser(wine):
    """The browser stand-in, where Wine's winebrowser finds xdg-open."""
    with open(os.path.join(wine.folder, "browser.log"), "w"):
        pass
    return programs.Browser(wine.folder)


@pytest.fixture
def program(start, wine, exe, browser, scratch):
    """The .exe under Wine, with the browser stand-in."""
    return start(executable=wine.loader, args=[exe], env=wine.environment, browser=browser, qt_platform=None,
                 stderr=os.path.join(scratch, "program.log"))


def picture(window, folder, name, area=None):
    path = os.path.join(folder, name + ".png")
    window.screenshot(path, area)
    return path


def client_window(title, size=None):
    """The X window showing the client area of the window with this title: the titled window
    itself where the window manager draws the frame, else the window of the client's size inside
    it, where Wine draws its own."""
    window = x11.Window.find(title, timeout=60)
    if size is None or window.geometry()[2:] == size:
        return window
    return next((child for child in window.below() if child.geometry()[2:] == size), window)


@pytest.fixture
def main(program, layout, scratch):
    """The main window's client area, once placed and drawn: Wine shows a window before the program
    has painted it, black until then, and the calendar's face is light."""
    window = client_window(facts.TITLE, layout["FrmMain"][2:])
    window.placed()
    path = os.path.join(scratch, "main-drawn.png")

    def drawn():
        window.screenshot(path)
        return float(run("identify", "-format", "%[fx:mean]", path) or 0) > 0.5
    assert wait_until(drawn, 10), f"the main window was not drawn within 10 s of being placed ({path})"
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


def test_the_program_runs_in_a_windows_of_its_architecture(main, wine):
    """The 32-bit program in a 32-bit Windows, not through a 64-bit one's WoW64: the prefix is of
    the program's architecture, and the process that owns the main window is of its width."""
    with open(os.path.join(wine.environment["WINEPREFIX"], "system.reg")) as registry:
        made = next((line.strip() for line in registry if line.startswith("#arch=")), "no #arch= line")
    assert made == "#arch=" + wine.prefix_architecture, f"the Wine prefix says {made!r}"
    owner = x11.Window.find(facts.TITLE).process()
    assert owner is not None, "the main window names no process (it has no _NET_WM_PID)"
    with open(f"/proc/{owner}/exe", "rb") as process:
        bits = {b"\x7fELF\x01": 32, b"\x7fELF\x02": 64}.get(process.read(5))
    assert bits == wine.bits, f"the main window's process runs {os.readlink(f'/proc/{owner}/exe')}, of {bits} bits"


def test_a_click_on_a_day_shows_its_advice(main, layout, scratch):
    advice = layout["FrmMain.LblContent"]
    start = picture(main, scratch, "advice-start", advice)
    # Rows are as high as a line of the list's font: the middle of the list is on some day after
    # the first whatever the font, and its top edge on the first day.
    days = layout["FrmMain.ListBoxLeft"]
    main.click(days)
    assert wait_until(lambda: not x11.same_picture(start, picture(main, scratch, "advice-other", advice)), 5), \
        "a click on another day left the advice as it was"
    main.click((days.centre[0], days.y + 3))
    assert wait_until(lambda: x11.same_picture(start, picture(main, scratch, "advice-day1", advice)), 5), \
        "a click on day 1 did not bring back the advice shown at start"


def test_the_about_dialog_is_centred(main, about):
    client, _ = main.placed()
    dialog, _ = about.placed()
    offset = (dialog.x - client.x, dialog.y - client.y)
    centred = x11.centred((0, 0), client[2:], dialog[2:])
    assert offset == centred, f"the {dialog.width}x{dialog.height} dialog lies at {offset} on the main window"


def test_the_about_dialog_title_is_whole(about, layout, scratch):
    """A cut title runs to the dialog's edge."""
    title = layout["FrmAbout.Label1"]
    width = about.geometry().width
    path = picture(about, scratch, "about-title", Rect(0, title.y, width, title.height))
    picture(about, scratch, "about")
    # ImageMagick's text form: one "x,y: (r,g,b)  #RRGGBB  ..." line a pixel; the band's left end is
    # the dialog's face, left of where the title starts.
    pixels = [line.split() for line in run("convert", path, "txt:-").splitlines()[1:]]
    face = pixels[0][2]
    ink = max((int(p[0].split(",")[0]) for p in pixels if p[2] != face), default=-1)
    assert 0 < ink < width - 4, f"the title's letters end at x={ink}, the dialog at {width}"


# Qt's English items of a text box's context menu, which Qt draws itself.
ENGLISH_ITEMS = ("Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All")


@pytest.fixture
def ocr():
    """tesseract with its English and Russian models."""
    missing = {"eng", "rus"} - set(run("tesseract", "--list-langs").split())
    if missing:
        pytest.skip("tesseract's %s model missing (scripts/packages/wine.txt)" % " and ".join(sorted(missing)))


def program_windows(exe):
    """The ids of the program's visible X windows: Wine names their class after the .exe."""
    pattern = "^" + re.escape(os.path.basename(exe)) + "$"
    return set(run("xdotool", "search", "--onlyvisible", "--class", pattern).split())


def drawn_picture(area, screen_before, folder):
    """A picture of 'area' of the screen once something is drawn there: two pictures in a row the
    same, of more than one colour, and unlike the area in 'screen_before'; None if there is none
    within 5 s."""
    path, previous, before = (os.path.join(folder, name) for name in ("menu.png", "menu-previous.png",
                                                                       "menu-before.png"))
    run("convert", screen_before, "-crop", f"{area.width}x{area.height}+{area.x}+{area.y}", "+repage",
        before, check=True)
    x11.screenshot(previous, area)

    def drawn():
        x11.screenshot(path, area)
        if (x11.same_picture(path, previous) and not x11.same_picture(path, before)
                and run("identify", "-format", "%k", path).strip() != "1"):
            return True
        shutil.copy(path, previous)
        return False
    return path if wait_until(drawn, 5) else None


@pytest.fixture
def history_menu(about, layout, exe, scratch):
    """A picture of the context menu that a right click on the middle of the About dialog's history
    opens (under Wine a window of its own); Escape closes the menu afterwards, whatever happened."""
    windows = program_windows(exe)
    screen_before = os.path.join(scratch, "screen-before.png")
    x11.screenshot(screen_before)
    menu = None
    try:
        about.click(layout["FrmAbout.Memo1"], button=3)
        opened = wait_until(lambda: program_windows(exe) - windows, 5)
        if not opened:
            raise NotFound("no window of the program opened within 5 s of a right click on the history; "
                           "its windows: %s" % listing(sorted(program_windows(exe))))
        menu = x11.Window(opened.pop())
        assert wait_until(menu.viewable, 5), f"the menu's window {menu} was never shown"
        area = x11.on_screen(menu.geometry())
        path = drawn_picture(area, screen_before, scratch)
        assert path, f"the history's context menu ({area}) showed nothing steady within 5 s"
        x11.screenshot(os.path.join(scratch, "screen-menu.png"))
        yield path
    finally:
        x11.keys("Escape")
        if menu is not None:
            menu.gone()


# tesseract's OpenMP threads wait on one another: on a loaded machine one short line took two
# minutes; on one thread, seconds.
TESSERACT_ENVIRONMENT = dict(os.environ, OMP_THREAD_LIMIT="1")


def read_text(path, language):
    """What tesseract reads in a picture of a menu with its model for 'language', the picture made
    grey, stretched to full contrast, enlarged three times and made black and white first, so that
    the greyed-out items read as well as the others."""
    prepared = path[:-len(".png")] + "-" + language + ".png"
    run("convert", path, "-colorspace", "Gray", "-normalize", "-resize", "300%", "-threshold", "80%",
        prepared, check=True)
    result = subprocess.run(["tesseract", prepared, "stdout", "-l", language, "--psm", "6"], capture_output=True,
                            text=True, env=TESSERACT_ENVIRONMENT)
    assert result.returncode == 0, f"tesseract -l {language} failed on {prepared}: {result.stderr.strip()}"
    return " / ".join(line.strip() for line in result.stdout.splitlines() if line.strip())


def grey_rows(path):
    """The pixels of a picture in grey, 0 to 255: a bytes object for each row."""
    data = subprocess.run(["convert", path, "-colorspace", "Gray", "-depth", "8", "pgm:-"], capture_output=True,
                          check=True).stdout
    magic, size, _, pixels = data.split(b"\n", 3)
    assert magic == b"P5", f"ImageMagick gave no binary grey map of {path}"
    width, height = map(int, size.split())
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def runs(flags, bridge=0):
    """The (start, end) of each run of true values, joining runs at most 'bridge' apart."""
    found = []
    for index, flag in enumerate(flags):
        if not flag:
            continue
        if found and index - found[-1][1] <= bridge:
            found[-1][1] = index + 1
        else:
            found.append([index, index + 1])
    return [tuple(run) for run in found]


def item_texts(path):
    """Where the text of each item lies in a picture of a menu, top to bottom. An item is a run of
    rows with ink (darker than the menu's face: the greyed-out items too), once the frame and the
    separators, lines across, are taken away; a blank row or two between an underlined letter and
    its line is bridged. Its text ends where the keys begin, at the widest gap in the columns of
    all the items, when that is wider than a line is high (Qt sets the keys apart by a tab)."""
    rows = grey_rows(path)
    height, width = len(rows), len(rows[0])
    face = collections.Counter(b"".join(rows)).most_common(1)[0][0]
    ink = [[pixel < face - 40 for pixel in row] for row in rows]
    sides = {x for x in range(width) if sum(row[x] for row in ink) > height / 2}
    ink = [[on and x not in sides for x, on in enumerate(row)] for row in ink]
    ink = [row if sum(row) <= width / 2 else [False] * width for row in ink]
    items = runs((any(row) for row in ink), bridge=2)
    assert items, f"no text in the menu's picture {path}"
    spans = runs(any(ink[y][x] for top, bottom in items for y in range(top, bottom)) for x in range(width))
    left, end = spans[0][0], spans[-1][1]
    widest = max(((after[0] - before[1], before[1]) for before, after in zip(spans, spans[1:])), default=(0, end))
    if widest[0] > max(bottom - top for top, bottom in items):
        end = widest[1]
    return [Rect(left, top, end - left, bottom - top) for top, bottom in items]


def read_items(path):
    """Each item of a menu as tesseract's Russian model reads it, one line at a time: the item's
    text cut out with a margin, made grey, stretched to full contrast (so that a greyed-out item
    reads as well as the others), enlarged four times smoothly (Wine draws its text without
    antialiasing, in steps the model reads badly) and made black and white."""
    read = []
    for number, text in enumerate(item_texts(path)):
        prepared = path[:-len(".png")] + f"-item{number + 1}.png"
        run("convert", path, "-crop", f"{text.width + 4}x{text.height + 4}+{text.x - 2}+{text.y - 2}",
            "+repage", "-colorspace", "Gray", "-normalize", "-filter", "Triangle", "-resize", "400%",
            "-threshold", "65%", "-bordercolor", "white", "-border", "20", prepared, check=True)
        result = subprocess.run(["tesseract", prepared, "stdout", "-l", "rus", "--psm", "7"], capture_output=True,
                                text=True, env=TESSERACT_ENVIRONMENT)
        assert result.returncode == 0, f"tesseract -l rus failed on {prepared}: {result.stderr.strip()}"
        read.append(" ".join(result.stdout.split()))
    return read


@pytest.mark.tools("tesseract", "identify")
def test_the_history_context_menu_is_russian(ocr, history_menu):
    """Qt's English items read exactly with the English model, so none may be there; each item
    reads exactly as Qt's Russian one with the Russian model, all of them, in their order."""
    english = read_text(history_menu, "eng")
    seen = [item for item in ENGLISH_ITEMS if re.search(r"\b" + r"\s+".join(item.split()) + r"\b", english)]
    assert not seen, (f"the history's context menu shows Qt's English items {', '.join(seen)}; "
                      f"tesseract's English model read: {english!r}")
    russian = read_items(history_menu)
    assert russian == list(facts.HISTORY_MENU), (
        f"the history's context menu reads {russian} (tesseract's Russian model, item by item: "
        f"{os.path.dirname(history_menu)}/menu-item*.png), not Qt's Russian items {list(facts.HISTORY_MENU)}")


def click_address(dialog, layout):
    """A click on the address's first letters, in any font, in the dialog's client area 'dialog'
    (a Rect on the screen)."""
    address = layout["FrmAbout.Label3"]
    x11.click_at(dialog.x + address.x + 8, dialog.y + address.centre[1])


def test_escape_leaves_the_about_dialog_open(about, layout, browser):
    dialog = about.geometry()
    about.activate()
    x11.keys("Escape")
    # A click on the address after Escape reaches the browser once Escape has been handled.
    click_address(dialog, layout)
    wait_until(lambda: browser.opened() or not about.viewable(), 10)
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
    assert wait_until(lambda: not x11.same_picture(start, picture(main, scratch, "advice-other", advice)), 5), \
        "after OK the calendar took no click"


def test_alt_f4_closes_the_dialog_then_the_program(program, main, about):
    about.close_with_alt_f4()
    closed = about.gone()
    assert closed, "Alt+F4 left the About dialog open"
    main.close_with_alt_f4()
    status = program.exit_status(timeout=10)
    assert status == 0, f"after Alt+F4 on the main window the program ended with status {status}"
