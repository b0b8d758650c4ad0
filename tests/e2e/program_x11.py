#!/usr/bin/python3
"""The real program in a real X11 window, used as a user would: its designed place, days chosen
with the mouse, command-line arguments that change nothing, the About dialog with its web address,
Alt+F4 and the title-bar button, the exit status, and a start without a display."""

import os
import subprocess

import driver
from driver import Checks, Program, Window

driver.require("xdotool", "xwininfo", "xprop", "import", "compare")
scratch = driver.scratch_folder()
site = driver.setting("LUNAR_SITE")
checks = Checks()
browser = driver.Browser(scratch)
layout = driver.layout()


with driver.AccessibilityBus(), Program(browser=browser, accessible=True) as program:
    main = program.main_window()
    if main is None:
        checks.fail("the main window appeared")
        checks.finish()
    client, frame = main.placed()
    checks.check((frame.x, frame.y) == (268, 195), f"frame at 268,195 ({frame})")
    checks.check((client.width, client.height) == layout["FrmMain"][2:], f"client area {client}")
    checks.check("16" in main.icon_sizes(), "the window carries the program's icon")
    main.screenshot(os.path.join(scratch, "start.png"))

    app = driver.accessible_program(program)
    window = app.find("frame", driver.TITLE)
    advice = window.find("label")
    start_text = advice.name
    days = window.find("list", "Март 2011")
    days.find("list item", "4").click()
    checks.check(driver.wait_until(lambda: advice.name == "Новолуние. Растениями не занимаемся."),
                 "a click on day 4 shows the new moon's advice")
    days.find("list item", "1").click()
    checks.check(driver.wait_until(lambda: advice.name == start_text), "day 1 shows the advice shown at start")

    # The About dialog, opened with "?" and closed with Alt+F4.
    app.find("push button", "О программе").click()
    about = program.about_window()
    if checks.check(about is not None, "? opens the About dialog"):
        dialog, dialog_frame = about.placed()
        checks.check((dialog.width, dialog.height) == layout["FrmAbout"][2:],
                     f"the dialog is {dialog.width}x{dialog.height}, as its texts need here")
        centred = (frame.x + (client.width - dialog.width) // 2, frame.y + (client.height - dialog.height) // 2)
        checks.check((dialog_frame.x, dialog_frame.y) == centred,
                     f"the dialog's frame is centred at {centred} ({dialog_frame})")
        driver.keys("Escape")
        checks.check(not about.gone(timeout=0.5), "Escape leaves the dialog open")
        # The calendar takes no input meanwhile.
        days.find("list item", "19").click()
        checks.check(not driver.wait_until(lambda: advice.name != start_text, 0.5),
                     "a click on the calendar while the dialog is up changes nothing")

        app.find("label", site).click()
        checks.check(browser.wait() == ["http://" + site], "the address went to the browser as http://" + site)
        checks.check(about.viewable(), "the dialog stays open after the address")
        about.close_with_alt_f4()
        checks.check(about.gone(), "Alt+F4 closes the dialog")

        # Once more, closed with the close button of its title bar.
        app.find("push button", "О программе").click()
        about = program.about_window()
        if checks.check(about is not None, "? opens the About dialog again"):
            about.placed()
            about.click_close_button()
            checks.check(about.gone(), "the title-bar button closes the dialog")

    main.close_with_alt_f4()
    status = program.exit_status()
    checks.check(status == 0, f"Alt+F4 on the main window ends the program with status 0 ({status})")

# Qt's own options and anything else on the command line change nothing.
stylesheet = os.path.join(scratch, "red.qss")
with open(stylesheet, "w") as out:
    out.write("* { background: red; color: yellow; font-size: 30px; }\n")
arguments = ["-reverse", "-qwindowtitle", "Другое", "-style", "windows", "-stylesheet", stylesheet,
             "-qwindowgeometry", "200x100+0+0", "-geometry", "200x100+0+0", "--help", "extra"]
with Program(args=arguments, browser=browser, accessible=True) as program:
    main = program.main_window()
    if checks.check(main is not None, "with arguments the window appears under its own title"):
        client_with, frame_with = main.placed()
        checks.check((frame_with.x, frame_with.y, client_with.width, client_with.height) == (268, 195, *client[2:]),
                     f"arguments leave the place and the size ({client_with})")
        main.screenshot(os.path.join(scratch, "start-with-arguments.png"))
        checks.check(driver.same_picture(os.path.join(scratch, "start.png"), os.path.join(scratch, "start-with-arguments.png")),
                     "arguments change nothing shown")
        main.close_with_alt_f4()
        checks.check(program.exit_status() == 0, "with arguments it ends with status 0")

# Without any display.
environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
result = subprocess.run([driver.setting("LUNAR_PROGRAM")], env=environment, capture_output=True, text=True, timeout=30)
checks.check(result.returncode == 1 and "no graphical display" in result.stderr,
             f"without a display it says so and exits 1 ({result.returncode}, {result.stderr.strip()!r})")
checks.finish()
