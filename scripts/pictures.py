#!/usr/bin/python3
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Draws the real program on the X display it runs on and saves a picture of it: the calendar
with a day chosen, and with --about the About dialog opened over it. The places to click come from
the program's layout probe; the picture is the calendar's frame, and the dialog's where it reaches
beyond.

    pictures.py [--day N] [--about] OUTPUT.png

Run it through scripts/pictures.sh or scripts/screenshot.sh, which build the program, start an X
display and choose the desktop set-up; LUNAR_PROGRAM and LUNAR_PROBE name the program and its probe.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from driver import programs, x11  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--day", type=int, default=5)
parser.add_argument("--about", action="store_true")
parser.add_argument("output")
options = parser.parse_args()

layout = programs.layout()
with programs.Program() as program:
    main = program.main_window()
    main.placed()
    main.click(layout[f"FrmMain.ListBoxLeft[{options.day}]"])
    area = main.frame().geometry()
    if options.about:
        main.click(layout["FrmMain.Button1"])
        _, dialog = program.about_window().placed()
        # The dialog may reach beyond the calendar (with large text): the picture shows both.
        left, top = min(area.x, dialog.x), min(area.y, dialog.y)
        right = max(area.x + area.width, dialog.x + dialog.width)
        bottom = max(area.y + area.height, dialog.y + dialog.height)
        area = x11.Rect(left, top, right - left, bottom - top)
    x11.screenshot(options.output, x11.on_screen(area))
# Small files: the pictures are for the README.
subprocess.run(["convert", options.output, "+dither", "-colors", "64", "-strip", "-define", "png:compression-level=9",
                options.output],
               check=True)
print("saved " + options.output)
