#include "app/translations.h"
#include "buildinfo.h"
#include "forms/frm_about.h"
#include "forms/frm_main.h"
#include "kit/application.h"

#include <QIcon>

#include <cstdio>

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

bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "lunar-calendar: no graphical display is available (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set); start it from a desktop session.\n");
        return EXIT_FAILURE;
    }

    // The calendar takes no arguments. Qt is handed only the program's name, so its own
    // options (-style, -reverse, -qwindowtitle...) cannot change the windows either.
    int qtArgc = argc > 0 ? 1 : 0;
    kit::Application app(qtArgc, argv);
    installQtTranslation();
    app.setApplicationName(QStringLiteral("lunar-calendar"));
    app.setApplicationVersion(QString::fromLatin1(BuildInfo::Version));
    // Lets desktops match the window to its installed desktop entry and icon.
    app.setDesktopFileName(QString::fromLatin1(BuildInfo::ApplicationId));
    app.setWindowIcon(applicationIcon());

    return app.run([&app] {
        app.createForm(FrmMain);
        app.createForm(FrmAbout);
    });
}
