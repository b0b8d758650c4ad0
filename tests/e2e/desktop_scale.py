#!/usr/bin/python3
"""The real program on a scaled X11 display: scaled by QT_SCALE_FACTOR (1.5 and 2) and, with that
unset, by the screen's resolution (Xft.dpi 144 and 192, set with xrdb before the start). In each
case the client area is 716x429 times the scale, and the frame is on the screen, moved from its
designed place only as far as that needs; a picture of the window is left in the scratch folder
for a person to look at; Alt+F4 ends the program with status 0.

A window scaled by 2 (1432x858 and its frame) is wider than the 1280x1024 screen of
scripts/with-display.sh: there the frame lies within the screen on every axis it fits in and
starts at the screen's edge on the other. The scale-2 cases are then repeated on a private
2560x2048 screen, where the whole window fits.

    desktop_scale.py [large]     (large: the run on the large screen, started by the first)"""

import os
import subprocess
import sys

import driver
from driver import Checks, Program

driver.require("xdotool", "xwininfo", "xrdb", "import", "identify")
large = sys.argv[1:] == ["large"]
scratch = os.path.join(driver.setting("LUNAR_SCRATCH"), "large") if large else driver.scratch_folder()
os.makedirs(scratch, exist_ok=True)
checks = Checks()
screen_width, screen_height = driver.screen_size()
SCALING = ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
           "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY")
for variable in SCALING:
    os.environ.pop(variable, None)

# The X resources are restored afterwards; every case starts from a display without Xft.dpi.
saved_resources = driver.run("xrdb", "-query")


def load_resources(extra=""):
    kept = "".join(line + "\n" for line in saved_resources.splitlines() if not line.startswith("Xft.dpi:"))
    subprocess.run(["xrdb", "-nocpp", "-load"], input=kept + extra, text=True, check=True)


def expected_start(designed, length, limit, scale):
    """Where the frame starts along one axis: at its designed place scaled if it fits there, just
    inside the far edge if it fits only that way, at the edge if it is longer than the screen."""
    place = round(designed * scale)
    if place + length <= limit:
        return place
    return limit - length if length <= limit else 0


def run_case(name, scale, env=None, dpi=None):
    load_resources(f"Xft.dpi: {dpi}\n" if dpi else "")
    want = (round(716 * scale), round(429 * scale))
    print(f"== {name}: {screen_width}x{screen_height} screen, expecting a {want[0]}x{want[1]} client area")
    with Program(env=env, stderr=os.path.join(scratch, name + ".log")) as program:
        main = program.main_window()
        if not checks.check(main is not None, f"{name}: the window appeared"):
            return
        client, frame = main.placed()
        print(f"client {client}; frame {frame}")
        checks.check((client.width, client.height) == want, f"{name}: the client area is {client.width}x{client.height}")
        for axis, start, length, limit, designed in (("x", frame.x, frame.width, screen_width, 268),
                                                     ("y", frame.y, frame.height, screen_height, 195)):
            checks.check(length > limit or (start >= 0 and start + length <= limit),
                         f"{name}: the frame lies within the screen along {axis}")
            target = expected_start(designed, length, limit, scale)
            # Scaled coordinates round to whole pixels.
            checks.check(abs(start - target) <= 2, f"{name}: the frame starts at {axis}={start}, expected {target}")
        # Of a frame larger than the screen, the picture shows the part that is on it.
        visible = driver.on_screen(frame)
        picture = os.path.join(scratch, name + ".png")
        driver.screenshot(picture, visible)
        size = driver.run("identify", "-format", "%wx%h", picture)
        checks.check(size == f"{visible.width}x{visible.height}", f"{name}: a {size} picture of the window")
        main.close_with_alt_f4()
        status = program.exit_status()
        checks.check(status == 0, f"{name}: Alt+F4 ends the program with status 0 ({status})")


try:
    if not large:
        run_case("factor-1.5", 1.5, env={"QT_SCALE_FACTOR": "1.5"})
        run_case("factor-2", 2, env={"QT_SCALE_FACTOR": "2"})
        run_case("dpi-144", 1.5, dpi=144)
        run_case("dpi-192", 2, dpi=192)
        # The scale-2 cases once more, on a screen that has room for them.
        here = os.path.dirname(os.path.abspath(__file__))
        with_display = os.path.join(here, "..", "..", "scripts", "with-display.sh")
        result = subprocess.run(["bash", with_display, sys.executable, os.path.abspath(__file__), "large"],
                                env=dict(os.environ, SCREEN_SIZE="2560x2048x24"), capture_output=True, text=True)
        print("".join(line + "\n" for line in result.stdout.splitlines()))
        checks.check(result.returncode == 0, "the scale-2 cases on a 2560x2048 screen")
    else:
        run_case("large-factor-2", 2, env={"QT_SCALE_FACTOR": "2"})
        run_case("large-dpi-192", 2, dpi=192)
finally:
    load_resources()
print(f"the pictures are in {scratch}")
checks.finish()
