// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Opening a web address through the Windows shell. Kept free of Qt so that it can be checked
// with a plain MinGW compiler.
#include "kit/shellopen.h"

#include <windows.h>
#include <shellapi.h>

namespace kit {

void shellOpen(const char *url)
{
    // The result is deliberately ignored: a missing browser is the shell's to report.
    ShellExecuteA(GetDesktopWindow(), "open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace kit
