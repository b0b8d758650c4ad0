# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The one driver of the end-to-end tests: it starts the real program, finds its windows and
widgets by what they are, clicks and types as a user would, waits on conditions and stands in for
the browser. The tests are pytest files beside it, conftest.py holds their fixtures, and
buses.py the message buses in a bad state of the tests of a broken desktop. Each test imports the
parts it uses:

    errors    NotFound and Unavailable, the settings CTest hands the tests, the tools on PATH
    waiting   waiting on a condition, running a command, stopping what was started
    x11       the X display: windows and their frames (read through python3-xlib), pictures,
              clicks and keys (through xdotool), an X server of a test's own
    programs  what the tests start: the program, the browser stand-ins, the layout probe
    atspi     the program's accessibility tree, as a screen reader reads it (python3-pyatspi),
              its roles by pyatspi's enums
    orca      Debian's screen reader Orca beside the program, its speech read back
    wayland   what a Wayland client asked of its compositor, from libwayland's protocol log

Widgets are found by their accessible role (the number the program gives, not a library's name
for it) and name over AT-SPI (what a screen reader reads), or, where no accessibility bus reaches
the program (Wine), by the program's own layout probe (app/layout_probe.cpp) run in the same
environment. Nothing here depends on a font, a scale, or how one release of a tool words its
output.

Whatever is looked up - a window, a component of the layout, a node of the accessibility tree -
is returned or raises NotFound, which says what was looked for, where, and what was there instead.
What the surroundings lack (a setting, a tool, the accessibility bus) raises Unavailable.

The tests run inside scripts/with-display.sh (an X server, a window manager, a session bus) and
take their settings from the environment that CTest gives them:
    LUNAR_PROGRAM   the program           LUNAR_PROBE    the layout probe
    LUNAR_SITE      its web address       LUNAR_SCRATCH  a folder of the test's own
"""
