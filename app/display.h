// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// Called before the QApplication exists. Empty when the windows have somewhere to go: a display
// that Qt, trying the platforms it would try in its order, can connect to, or a platform Qt is
// told to use that needs none (offscreen, vnc...). Otherwise the line to say on standard error,
// naming the displays that are missing or cannot be reached and what to do. Qt itself would end
// the program with an abort there, after advising to reinstall it. Where there are no display
// variables (Windows, macOS), always empty.
#ifdef LUNAR_DISPLAY_CHECK
std::string missingDisplay();
#else
inline std::string missingDisplay()
{
    return {};
}
#endif
