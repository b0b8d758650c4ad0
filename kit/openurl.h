// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The hand-off of the web site to the user's browser. Not a Qt quirk: what the program adds is the
// address itself, always an explicit http:// one made of a host name alone (QUrl("example.org")
// is a relative path, which a browser launcher gets unchanged). Qt's QDesktopServices hands it on
// under X11 and Wayland; on Windows it goes to the shell's ShellExecuteA directly (shellopen.h),
// the call the Windows program's checks look for among its imports and follow under Wine.

#pragma once

#include <QString>
#include <QUrl>

namespace kit {

// The web address of a bare host name. Always an explicit http:// URL: a bare name handed to a
// shell could be taken for a file or a program of that name in the current folder.
QUrl webAddress(const QString &host);

// Hands the web site of 'host' to the user's browser and returns at once; the outcome is not reported.
void openWebSite(const QString &host);

} // namespace kit
