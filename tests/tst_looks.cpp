// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Both windows in the desktop set-up the test runs in: every text shows whole, the history is in
// view without scrolling, and the web address reads on the background it is drawn on. CTest runs it
// once in each set-up of scripts/desktop-setup.sh's table, which says what each gives and exports
// the set-up's line to the test.

#include "lunartest.h"

#include "kit/contrast.h"

#include <QScrollBar>
#include <QTextEdit>

#include <type_traits>

using lunartest::component;
using namespace Qt::StringLiterals;

namespace {

// What the set-up the test runs in gives, from its line of scripts/desktop-setup.sh's table.
struct Setup
{
    QByteArray name;
    QString family;
    int points = 0;
    bool dark = false;
    qreal scale = 1;
    // The desktop's text in pixels at 96 dots an inch, which lunartest::DesktopTexts turns into the
    // character heights the windows' texts take.
    int pixels = 0;
    // Where every text fits the designed 336 x 240, the dialog keeps exactly that.
    bool designedSize = false;
};

// A setting of the set-up's line; one that is missing or not of its kind ends the run, naming it.
QString setting(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        qFatal("%s is not set: run the test through scripts/desktop-setup.sh, which exports the set-up's line", name);
    return value;
}

template <class T>
T number(const char *name, const QString &text)
{
    bool ok = false;
    const T value = std::is_integral_v<T> ? T(text.toInt(&ok)) : T(text.toDouble(&ok));
    if (!ok)
        qFatal("%s is \"%s\", not a number", name, qPrintable(text));
    return value;
}

Setup currentSetup()
{
    Setup setup;
    setup.name = setting("LUNAR_DESKTOP_SETUP").toUtf8();
    // "Cantarell 11": the family, then the size in points.
    const QString font = setting("LUNAR_DESKTOP_FONT");
    const qsizetype space = font.lastIndexOf(u' ');
    setup.family = font.left(space);
    setup.points = number<int>("LUNAR_DESKTOP_FONT's size", font.mid(space + 1));
    setup.dark = setting("LUNAR_DESKTOP_SCHEME").endsWith(u"-dark");
    setup.scale = number<qreal>("LUNAR_DESKTOP_SCALE", setting("LUNAR_DESKTOP_SCALE"));
    setup.pixels = number<int>("LUNAR_DESKTOP_TEXT_PIXELS", setting("LUNAR_DESKTOP_TEXT_PIXELS"));
    const QString designed = setting("LUNAR_DESKTOP_DESIGNED");
    if (designed != u"yes" && designed != u"no")
        qFatal("LUNAR_DESKTOP_DESIGNED is \"%s\", neither yes nor no", qPrintable(designed));
    setup.designedSize = designed == u"yes";
    return setup;
}

// Why 'button' does not hold its caption whole, or nothing.
QString captionCut(const QPushButton *button)
{
    const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (caption.width() < button->width() && caption.height() < button->height())
        return {};
    return u"\"%1\" is %2x%3 in a %4x%5 button"_s.arg(button->text())
        .arg(caption.width())
        .arg(caption.height())
        .arg(button->width())
        .arg(button->height());
}

// The pixels of 'area' of a widget as it draws itself, in device pixels.
QImage rendered(QWidget *widget, const QRect &area)
{
    const QPixmap pixmap = widget->grab(area);
    return pixmap.toImage();
}

} // namespace

class TestLooks : public QObject
{
    Q_OBJECT

private:
    const Setup m_setup = currentSetup();
    std::unique_ptr<Forms> m_forms;

    template <class T = QWidget>
    static T *about(const char *name)
    {
        return component<T>(FrmAbout, name);
    }
    template <class T = QWidget>
    static T *calendar(const char *name)
    {
        return component<T>(FrmMain, name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_forms = std::make_unique<Forms>();
        QVERIFY(lunartest::shown(FrmMain));
        QVERIFY(lunartest::shown(FrmAbout));
    }

    void cleanupTestCase() { m_forms.reset(); }

    void setupInForce()
    {
        const QFont font = QApplication::font();
        QCOMPARE(QFontInfo(font).family(), m_setup.family);
        QCOMPARE(font.pointSize(), m_setup.points);
        QCOMPARE(QFontInfo(font).pixelSize(), m_setup.pixels);
        QCOMPARE(FrmMain->devicePixelRatioF(), m_setup.scale);
        const QColor background = FrmAbout->palette().color(FrmAbout->backgroundRole());
        QCOMPARE(background.lightnessF() < 0.5, m_setup.dark);
    }

    void aboutShowsWhole()
    {
        auto *title = about<QLabel>("Label1");
        QVERIFY(FrmAbout->rect().contains(title->geometry()));
        QVERIFY(title->width() >= title->fontMetrics().horizontalAdvance(title->text()));
        QVERIFY(title->height() >= title->fontMetrics().height());
        for (const char *name : {"Label2", "Label3", "Button1"})
            QVERIFY2(FrmAbout->rect().contains(about(name)->geometry()), name);
        const QString cut = captionCut(about<QPushButton>("Button1"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void historyInView()
    {
        auto *memo = about<QTextEdit>("Memo1");
        QCOMPARE(memo->toPlainText().toUtf8(), lunartest::History.join(u'\n').toUtf8());
        // Each of the six lines on a line of its own, as written: none is wrapped.
        QCOMPARE(lunartest::historyLines(), QList<int>({1, 1, 1, 1, 1, 1}));
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QVERIFY(lunartest::historyInView());
        QVERIFY(FrmAbout->rect().contains(memo->geometry()));
    }

    void addressReads()
    {
        auto *address = about("Label3");
        // The dialog's own face just right of the address, and the address's most distinct pixel.
        const QImage face =
            rendered(FrmAbout, QRect(address->geometry().right() + 2, address->y(), 4, address->height()));
        const QColor background = face.pixelColor(face.width() / 2, face.height() / 2);
        const QColor ink = lunartest::strongestInk(rendered(FrmAbout, address->geometry()), background);
        const qreal contrast = kit::contrastRatio(ink, background);
        qInfo("%s: address %s on %s, contrast %.2f:1; dialog %dx%d", m_setup.name.constData(), qPrintable(ink.name()),
              qPrintable(background.name()), contrast, FrmAbout->width(), FrmAbout->height());
        QVERIFY2(contrast >= lunartest::ReadableContrast, qPrintable(QString::number(contrast)));
        if (!m_setup.dark)
            QCOMPARE(ink, lunartest::AddressBlue);
    }

    void designedSizeWhereItFits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("designed");
        QTest::newRow("Button1") << u"Button1"_s << QRect(QPoint(122, 208), lunartest::OkSize);
        QTest::newRow("Memo1") << u"Memo1"_s << QRect(8, 80, 320, 120);
        QTest::newRow("Label1") << u"Label1"_s << QRect(15, 8, 312, 21);
        QTest::newRow("Label2") << u"Label2"_s << QRect(16, 32, 93, 16);
        QTest::newRow("Label3") << u"Label3"_s << QRect(16, 56, 107, 16);
    }

    void designedSizeWhereItFits()
    {
        QFETCH(QString, name);
        QFETCH(QRect, designed);
        QWidget *part = about(name.toLatin1().constData());
        if (!m_setup.designedSize) {
            // The texts need more room than designed here: the dialog has grown, and nothing in it
            // is smaller than designed (a label as wide as its text, so only its height counts).
            const QSize grown = FrmAbout->size();
            QVERIFY2(grown != lunartest::AboutSize && grown.expandedTo(lunartest::AboutSize) == grown,
                     qPrintable(u"the dialog is %1x%2"_s.arg(grown.width()).arg(grown.height())));
            QVERIFY2(part->height() >= designed.height()
                         && (qobject_cast<QLabel *>(part) || part->width() >= designed.width()),
                     qPrintable(u"%1 is %2x%3"_s.arg(name).arg(part->width()).arg(part->height())));
            return;
        }
        QCOMPARE(FrmAbout->size(), lunartest::AboutSize);
        QCOMPARE(part->pos(), designed.topLeft());
        // Labels are as wide as their text; everything else keeps its designed size.
        if (qobject_cast<QLabel *>(part))
            QCOMPARE(part->height(), designed.height());
        else
            QCOMPARE(part->size(), designed.size());
    }

    void textsFollowTheDesktop()
    {
        const lunartest::DesktopText &text = lunartest::desktopText(m_setup.pixels);
        for (const char *name : {"Panel3", "Panel4"})
            QCOMPARE(calendar(name)->font().pixelSize(), text.heading);
        QCOMPARE(about("Label1")->font().pixelSize(), text.title);
        // Exactly as designed where the desktop's text is.
        if (m_setup.pixels <= lunartest::DesignedTextPixels) {
            QCOMPARE(about("Button1")->size(), lunartest::OkSize);
            QCOMPARE(calendar("Button1")->width(), lunartest::QuestionButtonWidth);
            QCOMPARE(calendar("Panel1")->width(), lunartest::DayColumnWidth);
            QCOMPARE(FrmMain->size(), lunartest::CalendarSize);
        }
    }

    void calendarShowsWhole()
    {
        for (const char *name : {"Panel3", "Panel4"}) {
            auto *heading = calendar<QLabel>(name);
            const int half = heading->fontMetrics().horizontalAdvance(heading->text()) / 2;
            const int centre = heading->contentsRect().center().x();
            QVERIFY2(centre - half >= heading->contentsRect().left(), name);
            // "Описание" is centred over the whole bar and must stay clear of the "?" button.
            const int right =
                name == QByteArrayView("Panel4") ? calendar("Button1")->x() : heading->contentsRect().right();
            QVERIFY2(centre + half < right, name);
            QVERIFY2(heading->fontMetrics().height() <= heading->contentsRect().height(), name);
        }
        const QString cut = captionCut(calendar<QPushButton>("Button1"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut));

        kit::ListBox *days = lunartest::dayList();
        for (int row = 0; row < days->count(); ++row) {
            const QRect rect = days->visualItemRect(days->item(row));
            QVERIFY(rect.height() >= days->fontMetrics().height());
            QVERIFY(days->fontMetrics().horizontalAdvance(days->item(row)->text()) < rect.width());
        }
        // The longest advice fits the description area.
        QLabel *advice = lunartest::advice();
        for (int day = 1; day <= int(lunartest::Advice.size()); ++day) {
            const QString text = lunartest::dayText(day);
            const QRect needed = advice->fontMetrics().boundingRect(advice->contentsRect(), Qt::TextWordWrap, text);
            QVERIFY2(needed.height() <= advice->contentsRect().height(), qPrintable(text));
        }
    }
};

LUNAR_TEST_MAIN(TestLooks)
#include "tst_looks.moc"
