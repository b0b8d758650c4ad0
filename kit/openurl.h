// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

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
