// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The calendar window on the offscreen platform: its components, its day list and its splitter.

#include "lunartest.h"

#include "kit/splitter.h"

#include <QRegularExpression>
#include <QSignalSpy>

using lunartest::component;
using namespace Qt::StringLiterals;

class TestFrmMain : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;
    const QFont m_systemFont = QApplication::font();

    static kit::ListBox *list() { return lunartest::dayList(); }
    static QString shownText() { return lunartest::advice()->text(); }
    static QString dayText(int day) { return lunartest::dayText(day); }

    static QTestEventList keys(std::initializer_list<Qt::Key> pressed)
    {
        QTestEventList events;
        for (Qt::Key key : pressed)
            events.addKeyClick(key);
        return events;
    }

    static QTestEventList typed(const char *text)
    {
        QTestEventList events;
        events.addKeyClicks(QString::fromLatin1(text));
        return events;
    }
    static QWidget *widget(const char *name) { return component(FrmMain, name); }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QListWidgetItem *item = list()->item(row);
        list()->scrollToItem(item);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, list()->visualItemRect(item).center());
    }

    // A drag of the splitter bar by 'dx' pixels; returns the day column's width while the button
    // is still held, to show that the column follows the mouse before the release.
    int dragSplitter(int dx, Qt::MouseButton button = Qt::LeftButton)
    {
        auto *bar = component<kit::Splitter>(FrmMain, "Splitter1");
        const QPoint start(2, bar->height() / 2);
        QTest::mousePress(bar, button, Qt::NoModifier, start);
        QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0), bar->mapToGlobal(start + QPoint(dx, 0)),
                         Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        const int during = widget("Panel1")->width();
        QTest::mouseRelease(bar, button, Qt::NoModifier, start + QPoint(dx, 0));
        return during;
    }

private Q_SLOTS:
    void init()
    {
        // A handler bound to a name that does not exist shows up only as a warning at run time.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("No such (slot|signal)")));
        m_forms = std::make_unique<Forms>();
        QVERIFY(lunartest::shownActive(FrmMain));
    }

    void cleanup()
    {
        m_forms.reset();
        QApplication::setFont(m_systemFont);
    }

    void windowFromItsLayout()
    {
        QCOMPARE(FrmMain->windowTitle(), lunartest::CalendarTitle);
        QCOMPARE(FrmMain->size(), lunartest::CalendarSize);
        const Qt::WindowFlags flags = FrmMain->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!FrmAbout->isVisible());
    }

    void components_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");

        QTest::newRow("Panel1") << u"Panel1"_s << u"FrmMain"_s << QRect(0, 0, 170, 429) << QString();
        QTest::newRow("Panel3") << u"Panel3"_s << u"Panel1"_s << QRect(1, 1, 168, 50) << u"Март 2011"_s;
        QTest::newRow("Panel5") << u"Panel5"_s << u"Panel1"_s << QRect(1, 51, 168, 377) << QString();
        QTest::newRow("ListBoxLeft") << u"ListBoxLeft"_s << u"Panel5"_s << QRect(1, 1, 166, 375) << QString();
        QTest::newRow("Splitter1") << u"Splitter1"_s << u"FrmMain"_s << QRect(170, 0, 5, 429) << QString();
        QTest::newRow("Panel2") << u"Panel2"_s << u"FrmMain"_s << QRect(175, 0, 541, 429) << QString();
        QTest::newRow("Panel4") << u"Panel4"_s << u"Panel2"_s << QRect(1, 1, 539, 50) << u"Описание"_s;
        QTest::newRow("Button1") << u"Button1"_s << u"Panel4"_s << QRect(511, 1, 27, 48) << u"?"_s;
        QTest::newRow("Panel6") << u"Panel6"_s << u"Panel2"_s << QRect(1, 51, 539, 377) << QString();
        // The advice it shows at start is the start state's.
        QTest::newRow("LblContent") << u"LblContent"_s << u"Panel6"_s << QRect(1, 1, 537, 375) << QString();
    }

    void components()
    {
        QFETCH(QString, name);
        QFETCH(QString, inside);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);

        QWidget *part = widget(name.toLatin1().constData());
        QCOMPARE(part->parentWidget()->objectName(), inside);
        QCOMPARE(part->geometry(), geometry);
        if (auto *button = qobject_cast<QPushButton *>(part))
            QCOMPARE(button->text(), text);
        else if (auto *label = qobject_cast<QLabel *>(part); label && !text.isNull())
            QCOMPARE(label->text(), text);
    }

    void fonts()
    {
        const QFont standard = FrmMain->font();
        for (const char *name : {"Panel3", "Panel4"}) {
            const QFont heading = widget(name)->font();
            QVERIFY2(heading.bold(), name);
            QCOMPARE(heading.weight(), QFont::Bold);
            QCOMPARE(heading.pixelSize(), lunartest::desktopText(QFontInfo(standard).pixelSize()).heading);
            QCOMPARE(heading.family(), standard.family());
        }
        QCOMPARE(widget("Button1")->font(), widget("Panel4")->font());
        for (const char *name : {"ListBoxLeft", "LblContent", "Panel1", "Panel2", "Panel5", "Panel6"})
            QCOMPARE(widget(name)->font(), standard);
    }

    void textFollowsTheDesktops_data()
    {
        QTest::addColumn<int>("desktop"); // the desktop's text, in pixels
        QTest::addColumn<int>("heading"); // the headings' character height, in pixels
        for (const lunartest::DesktopText &text : lunartest::DesktopTexts)
            QTest::newRow(text.name) << text.desktop << text.heading;
    }

    void textFollowsTheDesktops()
    {
        QFETCH(int, desktop);
        QFETCH(int, heading);
        m_forms.reset();
        m_forms = lunartest::formsForDesktopText(desktop);
        QVERIFY(lunartest::shown(FrmMain));

        // That the texts show whole in these sizes, tst_looks checks in each desktop set-up's own fonts.
        auto *question = component<QPushButton>(FrmMain, "Button1");
        for (const char *name : {"Panel3", "Panel4"}) {
            auto *bar = component<QLabel>(FrmMain, name);
            QCOMPARE(bar->font().pixelSize(), heading);
            QVERIFY2(bar->font().bold(), name);
        }
        QCOMPARE(question->font(), widget("Panel4")->font());
        QVERIFY(question->width() >= lunartest::QuestionButtonWidth);
        QVERIFY(widget("Panel1")->width() >= lunartest::DayColumnWidth);
        if (desktop <= lunartest::DesignedTextPixels) {
            QCOMPARE(question->width(), lunartest::QuestionButtonWidth);
            QCOMPARE(widget("Panel1")->width(), lunartest::DayColumnWidth);
            QCOMPARE(widget("Panel3")->height(), 50);
        }
        // The designed client size, unless the texts no longer fit it.
        QCOMPARE(FrmMain->size(), lunartest::CalendarSize.expandedTo(FrmMain->minimumSizeHint()));
    }

    void longTextIsCutNotGrown()
    {
        // The longest advice in the narrowest column still leaves the window and the label as they were.
        dragSplitter(10000);
        clickRow(30);
        QCOMPARE(shownText(), dayText(31));
        QCOMPARE(FrmMain->size(), lunartest::CalendarSize);
        QCOMPARE(lunartest::advice()->height(), 375);
        QCOMPARE(widget("Panel2")->width(), 30);
    }

    void startState()
    {
        QCOMPARE(list()->count(), 31);
        for (int row = 0; row < 31; ++row)
            QCOMPARE(list()->item(row)->text(), QString::number(row + 1));
        QCOMPARE(shownText(), dayText(1));
        QCOMPARE(list()->itemIndex(), -1);
        QVERIFY(list()->selectedItems().isEmpty());

        // The focus arriving at the list must not make a row look chosen.
        list()->setFocus(Qt::ActiveWindowFocusReason);
        QTRY_VERIFY(list()->hasFocus());
        QCOMPARE(list()->currentRow(), -1);
        QVERIFY(list()->selectedItems().isEmpty());
        QCOMPARE(shownText(), dayText(1));
    }

    void everyChoiceRaisesOneClick()
    {
        auto *list = this->list();
        QSignalSpy clicks(list, &kit::ListBox::click);
        clickRow(6);
        QCOMPARE(clicks.count(), 1);
        clickRow(6); // the same row again: the selection stays, the click still comes
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(shownText(), dayText(7));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(clicks.count(), 3);
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(2)).center());
        QCOMPARE(shownText(), dayText(list->itemIndex() + 1));
    }

    void clickWithoutSelectionChangesNothing()
    {
        // A taller window leaves an empty stretch below the last day.
        FrmMain->resize(lunartest::CalendarSize.width(), 900);
        QTRY_VERIFY(list()->visualItemRect(list()->item(30)).bottom() < list()->viewport()->height() - 20);
        QSignalSpy clicks(list(), &kit::ListBox::click);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, list()->viewport()->height() - 5));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(list()->itemIndex(), -1);
        QCOMPARE(list()->currentRow(), -1);
        QCOMPARE(shownText(), dayText(1));

        // Once a day is chosen, a click into the empty stretch keeps it.
        clickRow(11);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, list()->viewport()->height() - 5));
        QCOMPARE(list()->itemIndex(), 11);
        QCOMPARE(shownText(), dayText(12));
    }

    void chosenDayStaysChosen()
    {
        clickRow(8);
        clickRow(8, Qt::ControlModifier);
        QCOMPARE(list()->itemIndex(), 8);
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(list()->itemIndex(), 8);
        QCOMPARE(shownText(), dayText(9));
    }

    void keyboard_data()
    {
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<int>("day");
        QTest::newRow("Down chooses the first day") << keys({Qt::Key_Down}) << 1;
        QTest::newRow("Home") << keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Home}) << 1;
        QTest::newRow("End") << keys({Qt::Key_End}) << 31;
        QTest::newRow("arrows") << keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) << 2;
        QTest::newRow("Up from the last day") << keys({Qt::Key_End, Qt::Key_Up}) << 30;
        QTest::newRow("Up stops at the first day") << keys({Qt::Key_Home, Qt::Key_Up, Qt::Key_Up}) << 1;
        QTest::newRow("Down stops at the last day") << keys({Qt::Key_End, Qt::Key_Down}) << 31;
        QTest::newRow("digit") << typed("7") << 7;
        QTest::newRow("two digits") << typed("25") << 25;
        QTest::newRow("31") << typed("31") << 31;
    }

    void keyboard()
    {
        QFETCH(QTestEventList, keys);
        QFETCH(int, day);
        list()->setFocus();
        for (QTestEvent *key : std::as_const(keys)) {
            key->simulate(list());
            // Each key shows the text of the day it leads to at once.
            QVERIFY(list()->itemIndex() >= 0);
            QCOMPARE(shownText(), dayText(list()->itemIndex() + 1));
        }
        QCOMPARE(list()->itemIndex(), day - 1);
    }

    void pageKeys_data()
    {
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::newRow("Page Down with no day chosen yet") << keys({Qt::Key_PageDown}) << 1 << 1;
        QTest::newRow("Page Down from the first day") << keys({Qt::Key_Home, Qt::Key_PageDown}) << 1 << 1;
        QTest::newRow("Page Up from the last day") << keys({Qt::Key_End, Qt::Key_PageUp}) << 31 << -1;
    }

    void pageKeys()
    {
        QFETCH(QTestEventList, keys);
        QFETCH(int, from);
        QFETCH(int, direction);
        list()->setFocus();
        keys.simulate(list());
        // A page is as many days as the list shows at once.
        const int page = list()->viewport()->height() / list()->visualItemRect(list()->item(0)).height();
        const int moved = (list()->itemIndex() + 1 - from) * direction;
        QVERIFY2(moved >= page - 1 && moved <= page + 1,
                 qPrintable(u"moved %1 days, a page is %2"_s.arg(moved).arg(page)));
        QCOMPARE(shownText(), dayText(list()->itemIndex() + 1));
    }

    void tabOrder()
    {
        list()->setFocus(Qt::TabFocusReason);
        QVERIFY(list()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget("Button1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list());
        QCOMPARE(list()->currentRow(), -1);
    }

    void splitterRule_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("width");
        QTest::newRow("unchanged") << 170 << 711 << 170;
        QTest::newRow("smallest kept width") << 30 << 711 << 30;
        QTest::newRow("just under the limit snaps") << 29 << 711 << 1;
        QTest::newRow("zero snaps") << 0 << 711 << 1;
        QTest::newRow("past the left edge snaps") << -80 << 711 << 1;
        QTest::newRow("widest") << 681 << 711 << 681;
        QTest::newRow("past the widest stops") << 5000 << 711 << 681;
        QTest::newRow("window too narrow for both") << 40 << 50 << 1;
    }

    void splitterRule()
    {
        QFETCH(int, requested);
        QFETCH(int, available);
        QFETCH(int, width);
        QCOMPARE(kit::Splitter::ruledWidth(requested, available), width);
    }

    void splitterDrag_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dayColumn");
        QTest::newRow("wider") << 100 << 270;
        QTest::newRow("narrower") << -100 << 70;
        QTest::newRow("down to 30") << -140 << 30;
        QTest::newRow("under 30 snaps to 1") << -141 << 1;
        QTest::newRow("far left") << -1000 << 1;
        QTest::newRow("stops 30 from the right") << 1000 << 681;
    }

    void splitterDrag()
    {
        QFETCH(int, dx);
        QFETCH(int, dayColumn);
        auto *bar = component<kit::Splitter>(FrmMain, "Splitter1");
        QCOMPARE(bar->cursor().shape(), Qt::SplitHCursor);
        QCOMPARE(dragSplitter(dx), dayColumn);
        QCOMPARE(widget("Panel1")->width(), dayColumn);
        QCOMPARE(bar->x(), dayColumn);
        const QSize designed = lunartest::CalendarSize;
        QCOMPARE(widget("Panel2")->width(), designed.width() - 5 - dayColumn);
        QCOMPARE(widget("Panel1")->height(), designed.height());
        QCOMPARE(widget("Panel2")->height(), designed.height());
        QCOMPARE(lunartest::advice()->width(), designed.width() - 5 - dayColumn - 4);
    }

    void splitterOnlyLeftButton()
    {
        QCOMPARE(dragSplitter(120, Qt::RightButton), lunartest::DayColumnWidth);
        QCOMPARE(dragSplitter(120, Qt::MiddleButton), lunartest::DayColumnWidth);
        QCOMPARE(widget("Panel1")->width(), lunartest::DayColumnWidth);
    }

    void splitterCollapsedColumnComesBack()
    {
        QCOMPARE(dragSplitter(-500), 1);
        QCOMPARE(dragSplitter(199), 200);
    }

    void resizeKeepsDayColumn_data()
    {
        QTest::addColumn<int>("dayColumn");
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("designed, wider") << 170 << 900;
        QTest::newRow("designed, narrower") << 170 << 400;
        QTest::newRow("dragged, wider") << 300 << 1000;
        QTest::newRow("collapsed, narrower") << 1 << 300;
    }

    void resizeKeepsDayColumn()
    {
        QFETCH(int, dayColumn);
        QFETCH(int, windowWidth);
        dragSplitter(dayColumn - lunartest::DayColumnWidth);
        QCOMPARE(widget("Panel1")->width(), dayColumn);
        FrmMain->resize(windowWidth, 500);
        QTRY_COMPARE(FrmMain->width(), windowWidth);
        QTRY_COMPARE(widget("Panel2")->width(), windowWidth - 5 - dayColumn);
        QCOMPARE(widget("Panel1")->width(), dayColumn);
        QCOMPARE(widget("Panel1")->height(), 500);
        QCOMPARE(widget("Panel2")->height(), 500);
    }
};

LUNAR_TEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
