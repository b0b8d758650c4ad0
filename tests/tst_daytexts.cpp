// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The calendar itself: the advice the window shows for each day of March 2011, byte for byte, and
// what a screen reader says of each day: its full date and its advice. The expected texts are
// calendar_facts.json's (through calendarfacts.h), written out apart from the program's own table,
// so that a changed letter or two days' texts swapped fail the day.

#include "lunartest.h"

#include <QAccessible>

class TestDayTexts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;

private Q_SLOTS:
    void initTestCase()
    {
        m_forms = std::make_unique<Forms>();
        QVERIFY(lunartest::shown(FrmMain));
    }

    void cleanupTestCase() { m_forms.reset(); }

    void adviceOfTheDay_data()
    {
        QTest::addColumn<int>("day");
        for (int day = 1; day <= int(lunartest::Advice.size()); ++day)
            QTest::addRow("day %d", day) << day;
    }

    void adviceOfTheDay()
    {
        QFETCH(int, day);
        // What the window shows once the day is chosen in its list.
        QCOMPARE(lunartest::dayList()->item(day - 1)->text(), QString::number(day));
        lunartest::clickDay(day);
        QCOMPARE(lunartest::advice()->text().toUtf8(), lunartest::dayText(day).toUtf8());
    }

    void spokenDays_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("date");
        QTest::newRow("first") << 1 << QStringLiteral("вторник, 1 марта 2011");
        QTest::newRow("new moon") << 4 << QStringLiteral("пятница, 4 марта 2011");
        QTest::newRow("sunday") << 6 << QStringLiteral("воскресенье, 6 марта 2011");
        QTest::newRow("monday") << 7 << QStringLiteral("понедельник, 7 марта 2011");
        QTest::newRow("trailing blank left out") << 10 << QStringLiteral("четверг, 10 марта 2011");
        QTest::newRow("full moon") << 19 << QStringLiteral("суббота, 19 марта 2011");
        QTest::newRow("last") << 31 << QStringLiteral("четверг, 31 марта 2011");
    }

    // What Qt's accessibility interface, which every platform's screen readers read (AT-SPI on
    // Linux, UI Automation on Windows), reports for a day of the list: its number as its name, its
    // date and advice as its description.
    void spokenDays()
    {
        QFETCH(int, day);
        QFETCH(QString, date);
        // The date, then the advice without the blank that ends day 10's.
        const QString spoken = date + u". " + lunartest::dayText(day).trimmed();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(lunartest::dayList());
        QVERIFY(list);
        QAccessibleInterface *row = list->child(day - 1);
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Name), QString::number(day));
        QCOMPARE(row->text(QAccessible::Description), spoken);
    }
};

LUNAR_TEST_MAIN(TestDayTexts)
#include "tst_daytexts.moc"
