// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "app/startup.h"

#include "buildinfo.h"
#include "forms/frm_about.h"
#include "forms/frm_main.h"
#include "kit/accessibility.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

#include <memory>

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

// Qt's own texts in the windows (the context menus of the history and of the scroll bars, key
// names, the names screen readers give to actions) in Russian like the rest, whatever the system's
// language: Qt's translation, built into the program uncompressed, so it is read in place.
void installQtTranslation(QApplication &app)
{
    auto translator = std::make_unique<QTranslator>(&app);
    if (!translator->load(QStringLiteral(":/qt/translations/qtbase_ru.qm"))) {
        qWarning("Qt's Russian translation is missing from the program; Qt's own menus stay in English");
        return;
    }
    QCoreApplication::installTranslator(translator.release());
}

} // namespace

void setUpApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("lunar-calendar"));
    app.setApplicationVersion(QString::fromLatin1(BuildInfo::Version));
    // Lets desktops match the window to its installed desktop entry and icon.
    app.setDesktopFileName(QString::fromLatin1(BuildInfo::ApplicationId));
    app.setWindowIcon(applicationIcon());
    installQtTranslation(app);
    kit::installAccessibleRoles();
    kit::announceActiveWindowOnConnection(&app);
}

Forms::Forms()
    : m_main(std::make_unique<TFrmMain>())
{
    FrmMain = m_main.get();
    // The dialog belongs to the calendar: window systems keep it above the calendar and give the
    // two one task-bar entry. It stays a window of its own, owned here, and goes first, so the
    // calendar never has it to delete.
    m_about = std::make_unique<TFrmAbout>(FrmMain);
    FrmAbout = m_about.get();
}

Forms::~Forms()
{
    FrmAbout = nullptr;
    m_about.reset();
    FrmMain = nullptr;
    m_main.reset();
}
