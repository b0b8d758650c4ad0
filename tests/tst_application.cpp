// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The program's start and end: its two windows created in their order and destroyed in the reverse
// order, and the end of the program when the calendar is closed.

#include "lunartest.h"

using namespace Qt::StringLiterals;

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsComeAndGoInTheirOrder()
    {
        QStringList events;
        {
            const Forms forms;
            QVERIFY(FrmMain);
            QVERIFY(FrmAbout);
            // Both hidden until the event loop shows the calendar.
            QVERIFY(!FrmMain->isVisible());
            QVERIFY(!FrmAbout->isVisible());
            connect(FrmMain, &QObject::destroyed, qApp, [&events] { events << u"calendar destroyed"_s; });
            connect(FrmAbout, &QObject::destroyed, qApp, [&events] { events << u"About dialog destroyed"_s; });
        }
        QCOMPARE(events, QStringList({u"About dialog destroyed"_s, u"calendar destroyed"_s}));
        QCOMPARE(FrmMain, nullptr);
        QCOMPARE(FrmAbout, nullptr);
    }

    void closingTheCalendarEndsTheProgram()
    {
        const Forms forms;
        QVERIFY(lunartest::shown(FrmMain));
        QTimer::singleShot(0, FrmMain, [] { FrmMain->close(); });
        QCOMPARE(lunartest::execEventLoop(), 0);
    }
};

LUNAR_TEST_MAIN(TestApplication)
#include "tst_application.moc"
