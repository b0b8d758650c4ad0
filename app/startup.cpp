#include "app/startup.h"

#include "app/translations.h"
#include "buildinfo.h"
#include "forms/frm_about.h"
#include "forms/frm_main.h"
#include "kit/accessibility.h"

#include <QApplication>
#include <QIcon>

namespace {

// The sizes a title bar and a task bar use, up to twice their size for scaled screens. Larger
// ones would only slow the start: desktops take them from the installed icon theme, Windows
// from the executable's own icon.
QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/lunar-calendar-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

void setUpApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("lunar-calendar"));
    app.setApplicationVersion(QString::fromLatin1(BuildInfo::Version));
    // Lets desktops match the window to its installed desktop entry and icon.
    app.setDesktopFileName(QString::fromLatin1(BuildInfo::ApplicationId));
    app.setWindowIcon(applicationIcon());
    installQtTranslation();
    kit::installAccessibleRoles();
}

Forms::Forms()
    : m_main(std::make_unique<TFrmMain>())
{
    FrmMain = m_main.get();
    m_about = std::make_unique<TFrmAbout>();
    FrmAbout = m_about.get();
}

Forms::~Forms()
{
    FrmAbout = nullptr;
    m_about.reset();
    FrmMain = nullptr;
    m_main.reset();
}
