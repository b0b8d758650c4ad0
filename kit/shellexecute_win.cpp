// Opening a web address through the Windows shell, as Windows programs do.
#include <QUrl>

#include <windows.h>
#include <shellapi.h>

namespace kit {

void shellOpen(const QUrl &url)
{
    const QByteArray target = url.toEncoded();
    // The result is deliberately ignored: a missing browser is the shell's to report.
    ShellExecuteA(GetDesktopWindow(), "open", target.constData(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace kit
