// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

// Shared pieces of the Qt tests: finding a window's component by its name, the calendar's day list
// and advice, opening the About dialog, a stand-in for the browser, and the test main(), which sets
// up the application the way the program does.

#include "calendarfacts.h"

#include "app/startup.h"
#include "forms/frm_about.h"
#include "forms/frm_main.h"
#include "kit/components.h"
#include "kit/contrast.h"
#include "kit/listbox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace lunartest {

// The component of 'window' named 'name': one of its widgets, not one of a window that belongs to
// it (the calendar's About dialog has components of the same names). A missing one ends the run at
// once, saying what was looked for, where, and what is there instead: every later check would fail
// for that reason.
template <class T = QWidget>
T *component(const QWidget *window, const char *name)
{
    const QList<QWidget *> components = kit::declaredComponents(window);
    const QString wanted = QString::fromLatin1(name);
    for (QWidget *candidate : components) {
        if (candidate->objectName() == wanted) {
            if (T *found = qobject_cast<T *>(candidate))
                return found;
        }
    }
    QStringList present;
    for (const QWidget *candidate : components)
        present << candidate->objectName() + u" (" + QString::fromLatin1(candidate->metaObject()->className()) + u')';
    qFatal("%s has no %s named %s; its named components: %s", qPrintable(window->objectName()),
           T::staticMetaObject.className(), name, qPrintable(present.join(u", ")));
}

// Shows a window and waits until the window system has it on the screen.
inline bool shown(QWidget *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

// Shows a window, brings it to the front and waits until it is the active window, as start-up
// leaves the calendar.
inline bool shownActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

// The program's windows created anew, as at start-up, on a desktop whose text is 'pixels' high:
// the windows read the desktop's text size when they are created. The caller restores the font.
inline std::unique_ptr<Forms> formsForDesktopText(int pixels)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    QApplication::setFont(font);
    return std::make_unique<Forms>();
}

inline kit::ListBox *dayList()
{
    return component<kit::ListBox>(FrmMain, "ListBoxLeft");
}
inline QLabel *advice()
{
    return component<QLabel>(FrmMain, "LblContent");
}

// Chooses a day in the list with a click on its row, as a user does.
inline void clickDay(int day)
{
    kit::ListBox *list = dayList();
    QListWidgetItem *row = list->item(day - 1);
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
}

inline QTextEdit *history()
{
    return component<QTextEdit>(FrmAbout, "Memo1");
}

// How many lines each paragraph of the About dialog's history takes on the screen.
inline QList<int> historyLines()
{
    QTextDocument *document = history()->document();
    document->documentLayout()->documentSize(); // lays out every block
    QList<int> lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines << block.layout()->lineCount();
    return lines;
}

// Whether all of the history is in view: nothing to scroll, its last line inside the viewport.
inline bool historyInView()
{
    QTextEdit *memo = history();
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    return memo->verticalScrollBar()->maximum() == 0 && memo->horizontalScrollBar()->maximum() == 0
        && memo->cursorRect(end).bottom() < memo->viewport()->height();
}

// The colour of 'image' that stands out most from 'background': the ink of a text drawn on it.
inline QColor strongestInk(const QImage &image, const QColor &background)
{
    QColor ink = background;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (kit::contrastRatio(pixel, background) > kit::contrastRatio(ink, background))
                ink = pixel;
        }
    }
    return ink;
}

// Clicks "?" as a user does and waits until the About dialog is up: shown over the calendar, active
// and blocking the calendar. False when it does not come up within five seconds. The click returns
// while the dialog is up, as no event loop of the dialog's own runs; should one run, the dialog is
// closed after two seconds and the run ends there, saying so, since no later showing can work.
inline bool aboutShown()
{
    bool stuck = false;
    QTimer failsafe;
    failsafe.setSingleShot(true);
    failsafe.callOnTimeout(FrmAbout, [&stuck] {
        stuck = true;
        FrmAbout->close();
    });
    failsafe.start(2000);
    QTest::mouseClick(component<QPushButton>(FrmMain, "Button1"), Qt::LeftButton);
    failsafe.stop();
    if (stuck)
        qFatal("the click on \"?\" did not return while the About dialog was up: the dialog runs an event loop of its "
               "own");
    return QTest::qWaitFor(
        [] {
            return FrmAbout->isVisible() && QApplication::activeModalWidget() == FrmAbout
                && QApplication::activeWindow() == FrmAbout;
        },
        5000);
}

// Catches what the program hands to the user's browser (QDesktopServices::setUrlHandler).
class BrowserProbe : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void openUrl(const QUrl &url) { opened.append(url); }
};

// Runs the application's event loop as the program does; a loop still running after five
// seconds is ended with status 99, so a test that fails to end it fails instead of hanging.
inline int execEventLoop()
{
    QTimer failsafe;
    failsafe.callOnTimeout(qApp, [] { QCoreApplication::exit(99); });
    failsafe.start(5000);
    return QApplication::exec();
}

// Why a test cannot run here, or nothing: the display its platform needs is missing.
inline const char *missingDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY"))
        return "no X display (run the tests through scripts/with-display.sh)";
    return nullptr;
}

} // namespace lunartest

// The tests' application is set up as the program's is.
#define LUNAR_TEST_MAIN(TestObject)                          \
    int main(int argc, char *argv[])                         \
    {                                                        \
        if (const char *why = lunartest::missingDisplay()) { \
            std::printf("SKIP: %s\n", why);                  \
            return 77;                                       \
        }                                                    \
        int qtArgc = 1;                                      \
        QApplication app(qtArgc, argv);                      \
        setUpApplication(app);                               \
        TestObject test;                                     \
        return QTest::qExec(&test, argc, argv);              \
    }
