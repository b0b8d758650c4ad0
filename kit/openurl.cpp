#include "kit/openurl.h"

#include <QDesktopServices>

namespace kit {

#ifdef Q_OS_WIN
void shellOpen(const QUrl &url);
#endif

QUrl webAddress(const QString &host)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    return url;
}

void openWebSite(const QString &host)
{
    const QUrl url = webAddress(host);
    if (!url.isValid() || url.host().isEmpty())
        return;
#ifdef Q_OS_WIN
    shellOpen(url);
#else
    QDesktopServices::openUrl(url);
#endif
}

} // namespace kit
