// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The program's start and end: its two windows created in their order and destroyed in the reverse
// order, the end of the program when the calendar is closed, and windows kept on the screen.

#include "lunartest.h"

#include "kit/placement.h"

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

    void keptOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("position");
        const QRect screen(0, 0, 1280, 1024);
        QTest::newRow("fits, stays") << QRect(268, 195, 718, 454) << screen << QPoint(268, 195);
        QTest::newRow("off the right edge") << QRect(1000, 100, 400, 300) << screen << QPoint(880, 100);
        QTest::newRow("off the bottom") << QRect(100, 900, 400, 300) << screen << QPoint(100, 724);
        QTest::newRow("off the top-left") << QRect(-50, -20, 400, 300) << screen << QPoint(0, 0);
        QTest::newRow("twice the size: top-left corner wins") << QRect(536, 390, 1434, 883) << screen << QPoint(0, 141);
        QTest::newRow("below a top panel") << QRect(10, 0, 100, 100) << QRect(0, 30, 1280, 994) << QPoint(10, 30);
    }

    void keptOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, position);
        QCOMPARE(kit::positionWithin(frame, available), position);
    }
};

LUNAR_TEST_MAIN(TestApplication)
#include "tst_application.moc"
