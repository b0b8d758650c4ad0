// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The Windows half of the hand-off to the browser (openurl.h): the shell's ShellExecuteA. Built for
// Windows alone; shellopen.cpp is kept free of Qt, so that a plain MinGW compiler checks it
// against windows.h where the program itself is not cross-built (windows_shellopen_compiles).

#pragma once

namespace kit {

// Asks the Windows shell to open 'url' (an explicit http:// address) in the default browser.
void shellOpen(const char *url);

} // namespace kit
