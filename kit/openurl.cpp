// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "kit/openurl.h"

#ifdef Q_OS_WIN
#include "kit/shellopen.h"
#else
#include <QDesktopServices>
#endif

namespace kit {

QUrl webAddress(const QString &host)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // StrictMode refuses a host holding a character such as a space, which leaves the URL invalid
    // for openWebSite() to drop.
    url.setHost(host, QUrl::StrictMode);
    return url;
}

void openWebSite(const QString &host)
{
    const QUrl url = webAddress(host);
    // The scheme alone makes a URL valid, so an empty host needs its own test.
    if (!url.isValid() || url.host().isEmpty())
        return;
#ifdef Q_OS_WIN
    shellOpen(url.toEncoded().constData());
#else
    QDesktopServices::openUrl(url);
#endif
}

} // namespace kit
