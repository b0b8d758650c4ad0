#!/usr/bin/python3
"""Draws the real program on the X display it runs on and saves a picture of it: the calendar
with a day chosen, and with --about the About dialog opened over it. The places to click come from
the program's layout probe; the picture is the calendar's frame, so it shows the dialog too.

    pictures.py [--day N] [--about] OUTPUT.png

Run it through scripts/pictures.sh or scripts/screenshot.sh, which build the program, start an X
display and choose the desktop set-up; LUNAR_PROGRAM and LUNAR_PROBE name the program and its probe.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import driver  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--day", type=int, default=5)
parser.add_argument("--about", action="store_true")
parser.add_argument("output")
options = parser.parse_args()

layout = driver.layout()
with driver.Program() as program:
    main = program.main_window()
    main.placed()
    main.click(layout[f"FrmMain.ListBoxLeft[{options.day}]"])
    if options.about:
        main.click(layout["FrmMain.Button1"])
        program.about_window().placed()
    driver.screenshot(options.output, driver.on_screen(main.frame().geometry()))
# Small files: the pictures are for the README.
subprocess.run(["convert", options.output, "+dither", "-colors", "64", "-strip", "-define", "png:compression-level=9",
                options.output],
               check=True)
print("saved " + options.output)
