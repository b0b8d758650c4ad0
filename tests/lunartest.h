#pragma once

// Shared pieces of the Qt tests: a main() that runs under the program's own application object
// with Qt's own texts in Russian, as in the program, and a fixture that creates the two windows
// the way the program does at start-up.

#include "app/translations.h"
#include "forms/frm_about.h"
#include "forms/frm_main.h"
#include "kit/application.h"
#include "kit/listbox.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace lunartest {

// Catches what the program hands to the user's browser (QDesktopServices::setUrlHandler).
class BrowserProbe : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void openUrl(const QUrl &url) { opened.append(url); }
};

// Creates the main window and the About dialog like start-up does; destroys them afterwards.
struct Forms
{
    Forms()
    {
        kit::Application::instance()->createForm(FrmMain);
        kit::Application::instance()->createForm(FrmAbout);
    }
    ~Forms() { kit::Application::instance()->destroyForms(); }
    Q_DISABLE_COPY_MOVE(Forms)

    template <class T = QWidget>
    static T *component(QWidget *form, const char *name)
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    kit::ListBox *list() const { return component<kit::ListBox>(FrmMain, "ListBoxLeft"); }
    QLabel *label() const { return component<QLabel>(FrmMain, "LblContent"); }
    QString labelText() const { return label()->text(); }
    QString dayText(int day) const { return FrmMain->dayTexts().at(day - 1); }
};

// The About dialog's change history, line by line, newest first.
inline const QStringList History = {
    QStringLiteral("1.003 (16.02.2011) - Исправлены небольшие ошибки"),
    QStringLiteral("1.002 (15.02.2011) - Исправлена ошибка с повторным "),
    QStringLiteral("                                   выводом первого элемента"),
    QStringLiteral("                                - Оптимизирован размер программы"),
    QStringLiteral("1.001 (03.02.2011) - Улучшен интерфейс"),
    QStringLiteral("1.000 (30.01.2011) - Первый публичный релиз"),
};

// Shows the About dialog modally, the way "?" does, runs 'inside' once it is up and returns the
// modal result. 'inside' must close the dialog; a failing check inside closes it as well.
inline int whileAboutShown(const std::function<void()> &inside)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    poll.callOnTimeout(FrmAbout, [&] {
        if (!ran && FrmAbout->isVisible()) {
            ran = true;
            poll.stop();
            inside();
            if (FrmAbout->isVisible() && QTest::currentTestFailed())
                FrmAbout->close();
        }
    });
    poll.start();
    const int result = FrmAbout->showModal();
    [&] { QVERIFY(ran); }();
    return result;
}

// Runs the application's event loop as the program does; a loop still running after five
// seconds is ended with status 99, so a test that fails to end it fails instead of hanging.
inline int execEventLoop()
{
    auto *app = kit::Application::instance();
    QTimer failsafe;
    failsafe.callOnTimeout(app, [app] { app->exit(99); });
    failsafe.start(5000);
    return app->exec();
}

inline bool displayMissing()
{
    return qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace lunartest

// The tests run under kit::Application, the program's own application object.
#define LUNAR_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                             \
    {                                                                                            \
        if (lunartest::displayMissing()) {                                                       \
            std::puts("SKIP: no X display (run the tests through scripts/with-display.sh)");     \
            return 77;                                                                           \
        }                                                                                        \
        int qtArgc = 1;                                                                          \
        kit::Application app(qtArgc, argv);                                                      \
        installQtTranslation();                                                                  \
        TestObject test;                                                                         \
        return QTest::qExec(&test, argc, argv);                                                  \
    }
