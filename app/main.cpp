// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "app/sessionbus.h"
#include "app/startup.h"
#include "forms/frm_main.h"
#include "kit/placement.h"

#include <QApplication>

#include <cstdio>

namespace {

bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "lunar-calendar: no graphical display is available (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set); start it from a desktop session.\n");
        return EXIT_FAILURE;
    }

    avoidFrozenSessionBus();

    // The calendar takes no arguments. Qt is handed only the program's name, so its own
    // options (-style, -reverse, -qwindowtitle...) cannot change the windows either.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    setUpApplication(app);

    const Forms forms;
    FrmMain->show();
    kit::keepOnScreen(FrmMain);
    FrmMain->raise();
    FrmMain->activateWindow();
    // Closing the calendar, the last window shown, ends the loop and the program.
    return app.exec();
}
