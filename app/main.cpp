// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "app/display.h"
#include "app/sessionbus.h"
#include "app/startup.h"
#include "forms/frm_main.h"
#include "kit/placement.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    // Qt would end the program with an abort, and the advice to reinstall it.
    if (const std::string missing = missingDisplay(); !missing.empty()) {
        std::fputs(missing.c_str(), stderr);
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
