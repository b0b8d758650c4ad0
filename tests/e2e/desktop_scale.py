# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The real program on a scaled X11 display: scaled by QT_SCALE_FACTOR (1.5 and 2) and, with that
unset, by the screen's resolution (Xft.dpi 144 and 192, set with xrdb before the start). In each
case the client area is 716x429 times the scale, and the frame is on the screen, moved from its
designed place only as far as that needs; a picture of the window is left in the scratch folder
for a person to look at; Alt+F4 ends the program with status 0.

A window scaled by 2 (1432x858 and its frame) is wider than the 1280x1024 screen of
scripts/with-display.sh: there the frame lies within the screen on every axis it fits in and
starts at the screen's edge on the other. The scale-2 cases are then repeated on a private
2560x2048 screen, where the whole window fits: test_..._on_a_large_screen runs itself again there,
through scripts/with-display.sh."""

import os
import subprocess
import sys

import pytest

import calendar_facts as facts
from driver import x11
from driver.waiting import run, wait_until
from driver.x11 import Rect

pytestmark = pytest.mark.tools("xdotool", "xrdb", "import", "identify")

# name: (scale, environment, Xft.dpi)
CASES = {
    "factor-1.5": (1.5, {"QT_SCALE_FACTOR": "1.5"}, None),
    "factor-2": (2, {"QT_SCALE_FACTOR": "2"}, None),
    "dpi-144": (1.5, None, 144),
    "dpi-192": (2, None, 192),
}
SCALING = ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
           "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY")
LARGE_SCREEN = "2560x2048x24"
# Set for the run on the large screen.
ON_LARGE_SCREEN = os.environ.get("LUNAR_LARGE_SCREEN") == "1"


@pytest.fixture(autouse=True)
def unscaled(monkeypatch):
    """No scaling but the case's own."""
    for variable in SCALING:
        monkeypatch.delenv(variable, raising=False)


@pytest.fixture
def resources(display):
    """load(extra) sets the X resources: as they were, without Xft.dpi, plus 'extra'. They are
    restored after the test."""
    saved = run("xrdb", "-query")

    def load(extra=""):
        kept = "".join(line + "\n" for line in saved.splitlines() if not line.startswith("Xft.dpi:"))
        subprocess.run(["xrdb", "-nocpp", "-load"], input=kept + extra, text=True, check=True)
    yield load
    load()


def expected_start(designed, length, limit, scale):
    """Where the frame starts along one axis: at its designed place scaled if it fits there, just
    inside the far edge if it fits only that way, at the edge if it is longer than the screen."""
    place = round(designed * scale)
    if place + length <= limit:
        return place
    return limit - length if length <= limit else 0


def check_case(name, start, resources, scratch):
    scale, env, dpi = CASES[name]
    resources(f"Xft.dpi: {dpi}\n" if dpi else "")
    screen_width, screen_height = x11.screen_size()
    want = tuple(round(length * scale) for length in facts.DESIGNED_SIZE)
    print(f"{name}: {screen_width}x{screen_height} screen, expecting a {want[0]}x{want[1]} client area")
    program = start(env=env, stderr=os.path.join(scratch, "program.log"))
    main = program.main_window()
    client, frame = main.placed()
    print(f"client {client}; frame {frame}")
    assert client[2:] == want, f"the client area is {client.width}x{client.height}"
    designed_x, designed_y = facts.DESIGNED_FRAME
    target = Rect(expected_start(designed_x, frame.width, screen_width, scale),
                  expected_start(designed_y, frame.height, screen_height, scale), frame.width, frame.height)

    def where_expected():
        """The frame, once it starts where expected (the program moves a window that reaches past the
        screen's edge at its first showing); scaled coordinates round to whole pixels."""
        now = main.placed()[1]
        return now if abs(now.x - target.x) <= 2 and abs(now.y - target.y) <= 2 else None
    frame = wait_until(where_expected, 5) or main.placed()[1]
    assert abs(frame.x - target.x) <= 2 and abs(frame.y - target.y) <= 2, \
        f"the frame is {frame}, expected it at {target.x},{target.y} on the {screen_width}x{screen_height} screen"
    for axis, start_at, length, limit in (("x", frame.x, frame.width, screen_width),
                                          ("y", frame.y, frame.height, screen_height)):
        assert length > limit or (start_at >= 0 and start_at + length <= limit), \
            f"the frame {frame} leaves the {screen_width}x{screen_height} screen along {axis}"
    # Of a frame larger than the screen, the picture shows the part that is on it.
    visible = x11.on_screen(frame)
    picture = os.path.join(scratch, name + ".png")
    x11.screenshot(picture, visible)
    size = run("identify", "-format", "%wx%h", picture)
    assert size == f"{visible.width}x{visible.height}", f"the picture of the window is {size}"
    main.close_with_alt_f4()
    status = program.exit_status()
    assert status == 0, f"Alt+F4 ended the program with status {status}"


@pytest.mark.skipif(ON_LARGE_SCREEN, reason="the run on the large screen repeats the scale-2 cases only")
@pytest.mark.parametrize("name", list(CASES))
def test_a_scaled_window_is_whole_on_the_screen(name, start, resources, scratch):
    check_case(name, start, resources, scratch)


@pytest.mark.parametrize("name", ["factor-2", "dpi-192"])
def test_a_scaled_window_on_a_large_screen(name, start, resources, scratch, request):
    if ON_LARGE_SCREEN:
        check_case(name, start, resources, scratch)
        return
    with_display = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "with-display.sh")
    environment = {k: v for k, v in os.environ.items() if k != "PYTEST_ADDOPTS"}
    environment.update(SCREEN_SIZE=LARGE_SCREEN, LUNAR_LARGE_SCREEN="1")
    result = subprocess.run(["bash", with_display, sys.executable, "-m", "pytest", f"{__file__}::{request.node.name}"],
                            env=environment, capture_output=True, text=True)
    print(result.stdout, result.stderr)
    if result.returncode == 77:
        pytest.skip(f"skipped on the {LARGE_SCREEN} screen")
    assert result.returncode == 0, f"on a {LARGE_SCREEN} screen:\n{result.stdout}{result.stderr}"
