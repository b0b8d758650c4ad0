// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The calendar itself: the advice the window shows for each day of March 2011, byte for byte, and
// what a screen reader says of each day: its full date and its advice. The expected texts are written out here, apart
// from the program's own table, so that a changed letter or two days' texts swapped fail the day.

#include "lunartest.h"

#include "forms/daytexts.h"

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

    void oneTextPerDay()
    {
        QCOMPARE(FrmMain->dayTexts().size(), 31);
        QCOMPARE(lunartest::dayList()->count(), 31);
    }

    void adviceOfTheDay_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("day 1") << 1 << QByteArray("Неблагоприятный день для посева, посадки и пересадки растений.");
        QTest::newRow("day 2") << 2 << QByteArray("Занимаемся удалением больных и неправильно развивающихся растений.");
        QTest::newRow("day 3") << 3 << QByteArray("Подходящий день для посева и внесения удобрений.");
        QTest::newRow("day 4, new moon") << 4 << QByteArray("Новолуние. Растениями не занимаемся.");
        QTest::newRow("day 5") << 5 << QByteArray("Сегодня рекомендуется осуществить полив комнатных растений.");
        QTest::newRow("day 6") << 6 << QByteArray("Проведите посадку в теплицах лука, чеснока, жгучего перца.");
        QTest::newRow("day 7") << 7 << QByteArray("Благоприятное время для посадки и опрыскивания.");
        QTest::newRow("day 8") << 8 << QByteArray("Идеальная пора для посадки и пересадки комнатных растений.");
        QTest::newRow("day 9") << 9 << QByteArray("Сеем семена перца, баклажанов, томатов, огурцов на рассаду.");
        // The one text that ends with a blank after its full stop.
        QTest::newRow("day 10") << 10 << QByteArray("Благоприятный день для посева укропа, петрушки, лука, шпината. ");
        QTest::newRow("day 11") << 11 << QByteArray("Хороший период для посева бобовых культур.");
        QTest::newRow("day 12") << 12 << QByteArray("Подходящее время для обрезки растений и рыхления почвы.");
        QTest::newRow("day 13") << 13 << QByteArray("Время посева семян цветов на рассаду.");
        QTest::newRow("day 14") << 14 << QByteArray("Займитесь посадкой семян, обрезкой и поливом растений.");
        QTest::newRow("day 15") << 15 << QByteArray("Время для посева и посадки растений, не требующих много воды.");
        QTest::newRow("day 16") << 16 << QByteArray("Хороший день для прививки садовых деревьев и кустарников.");
        QTest::newRow("day 17") << 17 << QByteArray("Займитесь пикировкой овощной и цветочной рассады.");
        QTest::newRow("day 18") << 18 << QByteArray("Рекомендуется заняться обрезкой и прививкой садовых посадок.");
        QTest::newRow("day 19, full moon") << 19 << QByteArray("Полнолуние. Нежелательны любые работы с растениями.");
        // "почты" is kept exactly as the calendar gives it.
        QTest::newRow("day 20") << 20
                                << QByteArray("Занимаемся рыхлением почты и подкормкой минеральными удобрениями.");
        QTest::newRow("day 21") << 21 << QByteArray("Не забудьте о поливе и подкормке растений настоями органики.");
        QTest::newRow("day 22") << 22
                                << QByteArray(
                                       "Сегодня можно пикировать рассаду, сажать в горшки декоративные растения.");
        QTest::newRow("day 23") << 23
                                << QByteArray("Рекомендуется проведение санитарной обрезки в саду и опрыскивание.");
        QTest::newRow("day 24") << 24 << QByteArray("Займитесь защитой ягодных кустарников от болезней и вредителей.");
        QTest::newRow("day 25") << 25 << QByteArray("Сегодня также благоприятный день для борьбы с вредителями.");
        QTest::newRow("day 26") << 26 << QByteArray("Подходящий день для пикирования овощной и цветочной рассады.");
        QTest::newRow("day 27") << 27
                                << QByteArray("Сегодня можно сеять на рассаду сельдерей, низкорослые томаты и цветы.");
        QTest::newRow("day 28") << 28 << QByteArray("Неудачный день для посева, посадок и пересадок.");
        QTest::newRow("day 29") << 29 << QByteArray("Займитесь санитарной обрезкой садовых деревьев и кустарников.");
        QTest::newRow("day 30") << 30 << QByteArray("Рекомендуется рыхление почвы и проведение защитных мероприятий.");
        QTest::newRow("day 31") << 31
                                << QByteArray(
                                       "Благоприятный день для полива, органических подкормок и обрезки деревьев.");
    }

    void adviceOfTheDay()
    {
        QFETCH(int, day);
        QFETCH(QByteArray, text);
        // What the window shows once the day is chosen in its list.
        QCOMPARE(lunartest::dayList()->item(day - 1)->text(), QString::number(day));
        lunartest::clickDay(day);
        QCOMPARE(lunartest::advice()->text().toUtf8(), text);
        QCOMPARE(FrmMain->dayTexts().at(day - 1).toUtf8(), text);
    }

    void spokenDays_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("first")
            << 1
            << QStringLiteral("вторник, 1 марта 2011. Неблагоприятный день для посева, посадки и пересадки растений.");
        QTest::newRow("new moon") << 4 << QStringLiteral("пятница, 4 марта 2011. Новолуние. Растениями не занимаемся.");
        QTest::newRow("sunday")
            << 6
            << QStringLiteral("воскресенье, 6 марта 2011. Проведите посадку в теплицах лука, чеснока, жгучего перца.");
        QTest::newRow("monday") << 7
                                << QStringLiteral(
                                       "понедельник, 7 марта 2011. Благоприятное время для посадки и опрыскивания.");
        QTest::newRow("trailing blank left out")
            << 10
            << QStringLiteral("четверг, 10 марта 2011. Благоприятный день для посева укропа, петрушки, лука, шпината.");
        QTest::newRow("full moon")
            << 19 << QStringLiteral("суббота, 19 марта 2011. Полнолуние. Нежелательны любые работы с растениями.");
        QTest::newRow("last")
            << 31
            << QStringLiteral(
                   "четверг, 31 марта 2011. Благоприятный день для полива, органических подкормок и обрезки деревьев.");
    }

    // What Qt's accessibility interface, which every platform's screen readers read (AT-SPI on
    // Linux, UI Automation on Windows), reports for a day of the list: its number as its name, its
    // date and advice as its description.
    void spokenDays()
    {
        QFETCH(int, day);
        QFETCH(QString, spoken);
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
