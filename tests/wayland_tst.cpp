// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The calendar window as a Wayland client: its title and size, a day chosen with the mouse, the
// About dialog over it, and closing it. tests/wayland_run.sh runs this inside a headless weston compositor.

#include "lunartest.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

class TestWayland : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        // The windows come up as at start-up: created in the program's order, the main one shown.
        m_forms = std::make_unique<Forms>();
        QVERIFY(lunartest::shown(FrmMain));
    }

    void cleanupTestCase() { m_forms.reset(); }

    void titleAndSize()
    {
        QCOMPARE(FrmMain->windowTitle(), lunartest::CalendarTitle);
        QCOMPARE(FrmMain->windowHandle()->title(), FrmMain->windowTitle());
        // The compositor's first configure event must not have changed the designed client size.
        // Qt's Wayland plugin applies the first configure before it exposes the window, so the
        // exposure that initTestCase waited for comes after any resize the configure brought.
        QCOMPARE(FrmMain->size(), lunartest::CalendarSize);
        QCOMPARE(FrmMain->windowHandle()->size(), lunartest::CalendarSize);
    }

    void clickDay_data()
    {
        QTest::addColumn<int>("day");
        QTest::newRow("first") << 1;
        QTest::newRow("new moon") << 4;
        QTest::newRow("last") << 31;
    }

    void clickDay()
    {
        QFETCH(int, day);
        lunartest::clickDay(day);
        QCOMPARE(lunartest::dayList()->itemIndex(), day - 1);
        QCOMPARE(lunartest::advice()->text(), lunartest::dayText(day));
    }

    // Wayland has the compositor place windows: the About dialog's toplevel names the calendar's as
    // its parent, and the calendar takes no input while it is up.
    void aboutDialogBelongsToTheCalendar()
    {
        QTest::mouseClick(lunartest::component<QPushButton>(FrmMain, "Button1"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(FrmAbout));
        QCOMPARE(FrmAbout->windowHandle()->transientParent(), FrmMain->windowHandle());
        QCOMPARE(QApplication::activeModalWidget(), FrmAbout);
        FrmAbout->close();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // Closing the main window ends the event loop with status 0, as it ends the program.
    void closeMainWindow()
    {
        QTimer::singleShot(0, FrmMain, [] { FrmMain->close(); });
        QCOMPARE(lunartest::execEventLoop(), 0);
        QVERIFY(!FrmMain->isVisible());
    }
};

LUNAR_TEST_MAIN(TestWayland)

#include "wayland_tst.moc"
