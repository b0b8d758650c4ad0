// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

class QApplication;
class TFrmAbout;
class TFrmMain;

// What the program sets up on its application object before it creates any window: its name,
// version, desktop entry and icon, Qt's own texts in Russian, and the roles its widgets take for a
// screen reader. The tests set up theirs the same way.
void setUpApplication(QApplication &app);

// The program's two windows: the calendar first, then the About dialog, the calendar's own, each
// reachable through its global, FrmMain and FrmAbout, once it is constructed; both hidden. They are
// destroyed with this object, in the reverse order, and the globals are cleared.
class Forms
{
public:
    Forms();
    ~Forms();
    Forms(const Forms &) = delete;
    Forms &operator=(const Forms &) = delete;

private:
    std::unique_ptr<TFrmMain> m_main;
    std::unique_ptr<TFrmAbout> m_about;
};
