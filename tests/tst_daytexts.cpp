// The advice texts, byte for byte, as the calendar window holds them.

#include "lunartest.h"

#include "forms/daytexts.h"

class TestDayTexts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<lunartest::Forms> m_forms;

private Q_SLOTS:
    void initTestCase() { m_forms = std::make_unique<lunartest::Forms>(); }
    void cleanupTestCase() { m_forms.reset(); }

    void oneTextPerDay()
    {
        QCOMPARE(FrmMain->dayTexts().size(), 31);
        QCOMPARE(qsizetype(MarchAdvice.size()), 31);
    }

    void utf8Lengths_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("bytes");
        const int lengths[31] = {115, 125, 89, 67, 112, 106, 88, 108, 107, 114, 78,  102, 68,  100, 111, 106,
                                 92,  113, 95, 123, 111, 134, 124, 118, 108, 112, 127, 86, 115, 119, 136};
        for (int day = 1; day <= 31; ++day)
            QTest::addRow("day %d", day) << day << lengths[day - 1];
    }

    void utf8Lengths()
    {
        QFETCH(int, day);
        QFETCH(int, bytes);
        const QString text = FrmMain->dayTexts().at(day - 1);
        QVERIFY(!text.isEmpty());
        QCOMPARE(text.toUtf8().size(), bytes);
        // The window shows exactly what the table holds: no decoding loss, no trimming.
        QCOMPARE(text.toUtf8(), QByteArray(MarchAdvice[day - 1].data(), qsizetype(MarchAdvice[day - 1].size())));
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
    }

    void firstAndLast()
    {
        QCOMPARE(FrmMain->dayTexts().first(),
                 QStringLiteral("Неблагоприятный день для посева, посадки и пересадки растений."));
        QCOMPARE(FrmMain->dayTexts().last(),
                 QStringLiteral("Благоприятный день для полива, органических подкормок и обрезки деревьев."));
    }

    void trailingBlankOfDayTen()
    {
        const QString text = FrmMain->dayTexts().at(9);
        QCOMPARE(text, QStringLiteral("Благоприятный день для посева укропа, петрушки, лука, шпината. "));
        QVERIFY(text.endsWith(QStringLiteral(". ")));
    }

    void spokenDates_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("first") << 1 << QStringLiteral("вторник, 1 марта 2011");
        QTest::newRow("new moon") << 4 << QStringLiteral("пятница, 4 марта 2011, новолуние");
        QTest::newRow("sunday") << 6 << QStringLiteral("воскресенье, 6 марта 2011");
        QTest::newRow("monday") << 7 << QStringLiteral("понедельник, 7 марта 2011");
        QTest::newRow("full moon") << 19 << QStringLiteral("суббота, 19 марта 2011, полнолуние");
        QTest::newRow("last") << 31 << QStringLiteral("четверг, 31 марта 2011");
    }

    void spokenDates()
    {
        QFETCH(int, day);
        QFETCH(QString, spoken);
        QCOMPARE(spokenDate(day), spoken);
        QCOMPARE(m_forms->list()->item(day - 1)->data(Qt::AccessibleDescriptionRole).toString(), spoken);
    }

    void moonDays()
    {
        QCOMPARE(FrmMain->dayTexts().at(3), QStringLiteral("Новолуние. Растениями не занимаемся."));
        QCOMPARE(FrmMain->dayTexts().at(18), QStringLiteral("Полнолуние. Нежелательны любые работы с растениями."));
    }
};

LUNAR_TEST_MAIN(TestDayTexts)
#include "tst_daytexts.moc"
