// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The calendar window on the offscreen platform: its components, its day list and its splitter.

#include "lunartest.h"

#include "kit/splitter.h"

#include <QAccessible>
#include <QRegularExpression>
#include <QSignalSpy>

using lunartest::component;
using namespace Qt::StringLiterals;

// A move of the splitter bar, as one of the tests' rows makes it.
using BarMove = void (*)();
Q_DECLARE_METATYPE(BarMove)

class TestFrmMain : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;
    const QFont m_systemFont = QApplication::font();

    // Looked up through a call each time instead of being kept in a member: init() replaces the
    // forms for every test, and a stored pointer would outlive its widget.
    static kit::ListBox *list() { return lunartest::dayList(); }
    static QString shownText() { return lunartest::advice()->text(); }
    static QString dayText(int day) { return lunartest::dayText(day); }

    // Takes plain keys and combinations such as Qt::CTRL | Qt::Key_Right alike, since both convert
    // to QKeyCombination. Each entry becomes one click event, a press and a release sent together.
    static QTestEventList keys(std::initializer_list<QKeyCombination> pressed)
    {
        QTestEventList events;
        for (QKeyCombination key : pressed)
            events.addKeyClick(key.key(), key.keyboardModifiers());
        return events;
    }

    // Each key to the widget that has the keyboard focus at that moment, as a keyboard sends it.
    static void press(const QTestEventList &keys)
    {
        // The receiver is worked out anew for every key because a key can move the focus: after F8
        // the next key has to go to the splitter, not to the list. With no focused widget the
        // window itself gets the key, which splitterF8WithoutAFocusedControl() relies on.
        for (QTestEvent *key : keys)
            key->simulate(QApplication::focusWidget() ? QApplication::focusWidget() : FrmMain);
    }

    static kit::Splitter *splitter() { return component<kit::Splitter>(FrmMain, "Splitter1"); }

    // The whole string becomes a single event in the list, so keyboard() checks the result after
    // "25" has been typed, not after the "2".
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
        // visualItemRect() is in viewport coordinates and lies outside the viewport for a row
        // scrolled out of sight. Without the scroll, a click on one of the last days would miss
        // its row.
        list()->scrollToItem(item);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, list()->visualItemRect(item).center());
    }

    // A drag of the splitter bar by 'dx' pixels; returns the day column's width while the button
    // is still held, to show that the column follows the mouse before the release.
    static int dragSplitter(int dx, Qt::MouseButton button = Qt::LeftButton)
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
        // The forms go before the font is put back, so the font change has none of their widgets
        // left to restyle. The saved font is the one in force when the test object was made, so a
        // font set during one test does not carry over to the next.
        m_forms.reset();
        QApplication::setFont(m_systemFont);
    }

    void windowFromItsLayout()
    {
        QCOMPARE(FrmMain->windowTitle(), lunartest::CalendarTitle);
        QCOMPARE(FrmMain->size(), lunartest::CalendarSize);
        const Qt::WindowFlags flags = FrmMain->windowFlags();
        // The flags are tested bit by bit, not compared as a whole, so other flags on the window
        // do not fail the test.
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

        // Geometries are relative to the parent named in "inside". Across, 170 + 5 + 541 gives the
        // window's 716 pixels. Inside a panel the children keep one pixel free at each edge:
        // Panel3 is 168 wide in a 170-pixel Panel1, and 50 + 377 + 2 fills the height of 429. A
        // null text means that a label's text is not compared.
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

        // The temporary byte array lives until the end of this statement, long enough for the
        // lookup by name.
        QWidget *part = widget(name.toLatin1().constData());
        QCOMPARE(part->parentWidget()->objectName(), inside);
        QCOMPARE(part->geometry(), geometry);
        // Only buttons and labels have a text to compare. For the other parts the row checks
        // parent and geometry alone.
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
            // bold() is already true for weights a little above medium, so the exact weight is
            // compared as well.
            QCOMPARE(heading.weight(), QFont::Bold);
            // QFontInfo gives the size actually used. QFont::pixelSize() would be -1 for a font
            // whose size was set in points.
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
        // Destroyed first, since the assignment below builds the new forms before it lets go of
        // the old ones, and two sets would exist at the same time.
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
        // With larger desktop text the button and the day column may grow, so for every size only
        // the lower bounds hold. Up to the designed text size the designed measures must be met
        // exactly, as the block below checks.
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
        // The drag is cut off where the advice column has 30 pixels left: 716 - 5 - 681 = 30.
        // Reaching 30 shows that the long text did not push the column wider.
        QCOMPARE(widget("Panel2")->width(), 30);
    }

    void startState()
    {
        QCOMPARE(list()->count(), 31);
        for (int row = 0; row < 31; ++row)
            QCOMPARE(list()->item(row)->text(), QString::number(row + 1));
        QCOMPARE(shownText(), dayText(1));
        // At start the advice of day 1 is shown although no row is chosen: the index is -1, not 0.
        QCOMPARE(list()->itemIndex(), -1);
        QVERIFY(list()->selectedItems().isEmpty());

        // The focus arriving at the list must not make a row look chosen.
        list()->setFocus(Qt::ActiveWindowFocusReason);
        QTRY_VERIFY(list()->hasFocus());
        // Qt's item views normally make the first item current, without selecting it, when they
        // receive the focus and have no current item. An empty selection alone would therefore not
        // show that the list stays untouched.
        QCOMPARE(list()->currentRow(), -1);
        QVERIFY(list()->selectedItems().isEmpty());
        QCOMPARE(shownText(), dayText(1));
    }

    void everyChoiceRaisesOneClick()
    {
        // The local variable hides the member function of the same name, even within its own
        // initializer, so the call needs "this->".
        auto *list = this->list();
        QSignalSpy clicks(list, &kit::ListBox::click);
        clickRow(6);
        QCOMPARE(clicks.count(), 1);
        clickRow(6); // the same row again: the selection stays, the click still comes
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(shownText(), dayText(7));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(clicks.count(), 3);
        // Whether the right button chooses row 2 is left open here. The check is only that the
        // advice and the chosen row still agree afterwards.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(2)).center());
        QCOMPARE(shownText(), dayText(list->itemIndex() + 1));
    }

    void clickWithoutSelectionChangesNothing()
    {
        // A taller window leaves an empty stretch below the last day.
        FrmMain->resize(lunartest::CalendarSize.width(), 900);
        // Waits until the last row ends more than 20 pixels above the bottom of the viewport. The
        // clicks below land 5 pixels above that bottom, so they are sure to hit no row.
        QTRY_VERIFY(list()->visualItemRect(list()->item(30)).bottom() < list()->viewport()->height() - 20);
        QSignalSpy clicks(list(), &kit::ListBox::click);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, list()->viewport()->height() - 5));
        // The signal comes even though no row was hit, so whatever handles it meets an itemIndex()
        // of -1 and has to leave the advice as it is.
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
        // In a Qt list that allows it, Ctrl+click and Ctrl+Space take the selection off a selected
        // row. Here neither may leave the list without a chosen day.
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
        // With nothing chosen, the first Down leads to day 1, not day 2. The rows with three Downs
        // build on this: they reach day 3, from which Up gives 2.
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
        // Inside this function the fetched list hides the helper keys().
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
        // With no day chosen the distance is counted from day 1, the same as after Home.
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
        // Multiplying by the direction makes the distance positive both ways: Page Up from day 31
        // to day 11 gives (11 - 31) * -1 = 20. One day more or less than a page is accepted, since
        // a partly visible row may or may not count.
        const int moved = (list()->itemIndex() + 1 - from) * direction;
        QVERIFY2(moved >= page - 1 && moved <= page + 1,
                 qPrintable(u"moved %1 days, a page is %2"_s.arg(moved).arg(page)));
        QCOMPARE(shownText(), dayText(list()->itemIndex() + 1));
    }

    void tabOrder()
    {
        list()->setFocus(Qt::TabFocusReason);
        QVERIFY(list()->hasFocus());
        // The round trip has two stops, the list and the question mark. The splitter is passed
        // over, as it is reached with F8.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget("Button1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list());
        QCOMPARE(list()->currentRow(), -1);
    }

    void splitterDrag_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dayColumn");
        // The results start from the designed 170 pixels. -140 leaves 30, the least open width;
        // -141 would leave 29 and snaps to 1. At the other end the limit is 716 - 5 - 30 = 681, so
        // a drag of 1000 stops there.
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
        list()->setFocus(Qt::TabFocusReason);
        QCOMPARE(dragSplitter(dx), dayColumn);
        // The bar takes no focus from a click.
        QCOMPARE(QApplication::focusWidget(), list());
        // The width was already right with the button held; the release must not change it.
        QCOMPARE(widget("Panel1")->width(), dayColumn);
        QCOMPARE(bar->x(), dayColumn);
        const QSize designed = lunartest::CalendarSize;
        QCOMPARE(widget("Panel2")->width(), designed.width() - 5 - dayColumn);
        QCOMPARE(widget("Panel1")->height(), designed.height());
        QCOMPARE(widget("Panel2")->height(), designed.height());
        // Two frames lie between the column and the label, Panel2's and Panel6's, each one pixel
        // wide on both sides, which makes the 4.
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
        // The second drag counts from the collapsed width, 1 + 199 = 200, not from the 170 of
        // before the collapse.
        QCOMPARE(dragSplitter(199), 200);
    }

    void splitterKeys_data()
    {
        QTest::addColumn<QString>("from"); // the control that has the focus before F8
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<int>("dayColumn");
        QTest::addColumn<QString>("focus"); // the control that has it after the keys
        const QString days = u"ListBoxLeft"_s, question = u"Button1"_s, bar = u"Splitter1"_s;
        const Qt::Key f8 = Qt::Key_F8, left = Qt::Key_Left, right = Qt::Key_Right;
        // F8 gives the bar the focus, an arrow moves it 10 pixels, and Enter ends the move and
        // returns the focus: 170 + 3 * 10 = 200.
        QTest::newRow("Right three times, Enter")
            << days << keys({f8, right, right, right, Qt::Key_Return}) << 200 << days;
        QTest::newRow("keypad Enter") << days << keys({f8, right, Qt::Key_Enter}) << 180 << days;
        QTest::newRow("Ctrl moves a pixel")
            << days << keys({f8, Qt::CTRL | right, Qt::CTRL | right, Qt::Key_Return}) << 172 << days;
        // The keys lead to 170 + 10 + 10 - 1 = 189. Escape then goes back to the width at F8,
        // undoing the whole move and not just the last key.
        QTest::newRow("Escape puts it back")
            << days << keys({f8, right, right, Qt::CTRL | left, Qt::Key_Escape}) << 170 << days;
        QTest::newRow("F8 again keeps the place") << days << keys({f8, left, f8}) << 160 << days;
        QTest::newRow("from the question mark, back to it")
            << question << keys({f8, right, Qt::Key_Return}) << 180 << question;
        // Tab first ends the move and then goes on from the control that had the focus before F8.
        // From the list it arrives at the question mark, and from the question mark at the list.
        QTest::newRow("Tab keeps the place and goes on from the list")
            << days << keys({f8, right, Qt::Key_Tab}) << 180 << question;
        QTest::newRow("Tab goes on from the question mark")
            << question << keys({f8, right, Qt::Key_Tab}) << 180 << days;
        QTest::newRow("Shift+Tab goes back from the list")
            << days << keys({f8, left, Qt::SHIFT | Qt::Key_Backtab}) << 160 << question;
        QTest::newRow("Shift+Tab goes back from the question mark")
            << question << keys({f8, left, Qt::SHIFT | Qt::Key_Backtab}) << 160 << days;
        // Home and End go to the limits, 1 and 681, without ending the move, so the focus is still
        // on the bar.
        QTest::newRow("Home") << days << keys({f8, Qt::Key_Home}) << 1 << bar;
        QTest::newRow("End") << days << keys({f8, Qt::Key_End}) << 681 << bar;
        QTest::newRow("Escape after Home") << days << keys({f8, Qt::Key_Home, Qt::Key_Escape}) << 170 << days;
        // From 1 a step of 10 would give 11, which the rule for narrow columns would snap back to
        // 1. A step to the right opens the column at 30 instead, otherwise the arrow keys could
        // not reopen it.
        QTest::newRow("a snapped column opens at 30")
            << days << keys({f8, Qt::Key_Home, right, Qt::Key_Return}) << 30 << days;
        QTest::newRow("other keys move nothing") << days
                                                 << keys({f8, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageDown,
                                                          Qt::SHIFT | right, Qt::ALT | left, Qt::Key_Space, Qt::Key_5})
                                                 << 170 << bar;
    }

    void splitterKeys()
    {
        QFETCH(QString, from);
        QFETCH(QTestEventList, keys);
        QFETCH(int, dayColumn);
        QFETCH(QString, focus);
        widget(from.toLatin1().constData())->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), widget(from.toLatin1().constData()));
        for (QTestEvent *key : std::as_const(keys)) {
            key->simulate(QApplication::focusWidget());
            // The columns follow each key at once, as they follow a drag.
            QCOMPARE(splitter()->x(), widget("Panel1")->width());
            QCOMPARE(widget("Panel2")->x(), splitter()->x() + 5);
        }
        QCOMPARE(widget("Panel1")->width(), dayColumn);
        const QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused ? focused->objectName() : u"nothing"_s, focus);
        // Nor does the focus coming back to the list choose a day.
        QCOMPARE(list()->currentRow(), -1);
        QCOMPARE(shownText(), dayText(1));
    }

    void splitterEscapeInAWindowNarrowedSince()
    {
        // A drag of 230 makes the column 400 wide, which is the width Escape has to remember. In
        // the window of 300 that width no longer fits, so Escape can give only 300 - 5 - 30 = 265.
        dragSplitter(400 - lunartest::DayColumnWidth);
        list()->setFocus(Qt::TabFocusReason);
        press(keys({Qt::Key_F8, Qt::Key_Home}));
        FrmMain->resize(300, lunartest::CalendarSize.height());
        QTRY_COMPARE(FrmMain->width(), 300);
        press(keys({Qt::Key_Escape}));
        // Back as far as the rule allows: the advice column keeps its 30 pixels.
        QCOMPARE(widget("Panel2")->width(), 30);
        QCOMPARE(widget("Panel1")->width(), 300 - 5 - 30);
        // Going back must not widen the window to make room for the old column.
        QCOMPARE(FrmMain->width(), 300);
    }

    void splitterF8WithoutAFocusedControl()
    {
        // Needs a focused control in the newly shown window, since the result of focusWidget() is
        // used directly.
        QApplication::focusWidget()->clearFocus();
        press(keys({Qt::Key_F8}));
        QCOMPARE(QApplication::focusWidget(), splitter());
        press(keys({Qt::Key_Right, Qt::Key_Return}));
        QCOMPARE(widget("Panel1")->width(), 180);
        // There was no control to hand the focus back to, so after Enter nothing has it again.
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }

    void splitterClickEndsTheKeyboardMove()
    {
        list()->setFocus(Qt::TabFocusReason);
        press(keys({Qt::Key_F8, Qt::Key_Right}));
        clickRow(4);
        QCOMPARE(QApplication::focusWidget(), list());
        QCOMPARE(shownText(), dayText(5));
        // The place is kept, and the next F8 starts from it.
        press(keys({Qt::Key_Escape, Qt::Key_F8, Qt::Key_Right, Qt::Key_Escape}));
        QCOMPARE(widget("Panel1")->width(), 180);
        QCOMPARE(QApplication::focusWidget(), list());
    }

    void splitterShowsItsFocus()
    {
        list()->setFocus(Qt::TabFocusReason);
        const QRect place = splitter()->geometry();
        // Taken with the focus on the list, as it is again after Enter, so the two pictures can be
        // compared pixel for pixel. The bar is a child of the window, so its geometry is already
        // in the window's coordinates.
        const QImage before = FrmMain->grab(place).toImage();
        press(keys({Qt::Key_F8}));
        const QImage focused = FrmMain->grab(place).toImage();
        // The whole bar, against the window around it, at the contrast a control's focus needs.
        const QColor face = FrmMain->palette().color(QPalette::Window);
        for (const QPoint point : {QPoint(0, 0), focused.rect().center(), focused.rect().bottomRight()}) {
            const qreal contrast = kit::contrastRatio(focused.pixelColor(point), face);
            QVERIFY2(contrast >= 3.0,
                     qPrintable(u"the focused bar at %1,%2 is %3 on %4: contrast %5"_s.arg(point.x())
                                    .arg(point.y())
                                    .arg(focused.pixelColor(point).name(), face.name())
                                    .arg(contrast)));
        }
        press(keys({Qt::Key_Return}));
        QCOMPARE(FrmMain->grab(place).toImage(), before);
    }

    void splitterForAssistiveTechnology_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("description");
        // The widths cover the Russian plural forms. Numbers ending in 1 take the first form (1,
        // 31, 681), those ending in 2 to 4 the second (32, 122), the rest the third. 111 and 112
        // end in 11 and 12, which take the third form despite their last digit.
        QTest::newRow("one") << 1 << 1 << u"1 пиксель"_s;
        QTest::newRow("under 30 snaps") << 15 << 1 << u"1 пиксель"_s;
        QTest::newRow("31") << 31 << 31 << u"31 пиксель"_s;
        QTest::newRow("32") << 32 << 32 << u"32 пикселя"_s;
        QTest::newRow("35") << 35 << 35 << u"35 пикселей"_s;
        QTest::newRow("111") << 111 << 111 << u"111 пикселей"_s;
        QTest::newRow("112") << 112 << 112 << u"112 пикселей"_s;
        QTest::newRow("122") << 122 << 122 << u"122 пикселя"_s;
        QTest::newRow("200") << 200 << 200 << u"200 пикселей"_s;
        QTest::newRow("past the widest") << 5000 << 681 << u"681 пиксель"_s;
    }

    // What Qt's accessibility interface reports of the bar, which screen readers read (AT-SPI on
    // Linux, UI Automation on Windows): a split pane named for what it sets, the width as its value
    // with the narrowest and widest the rule allows, spoken in its description; and a width set
    // by assistive technology, as it is for switch access and voice control.
    void splitterForAssistiveTechnology()
    {
        QFETCH(int, requested);
        QFETCH(int, width);
        QFETCH(QString, description);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(splitter());
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::Splitter);
        QCOMPARE(node->text(QAccessible::Name), lunartest::SplitterName);
        QCOMPARE(node->text(QAccessible::Description), u"170 пикселей"_s);
        QVERIFY(node->state().focusable);
        QAccessibleValueInterface *value = node->valueInterface();
        QVERIFY2(value, "the bar has no value for assistive technology");
        QCOMPARE(value->currentValue().toInt(), lunartest::DayColumnWidth);
        QCOMPARE(value->minimumValue().toInt(), 1);
        QCOMPARE(value->maximumValue().toInt(), 681);

        // A requested width passes through the same limits as a drag: 15 becomes 1 and 5000
        // becomes 681. The column, the value and the description must all report the result, not
        // the request.
        value->setCurrentValue(requested);
        QCOMPARE(widget("Panel1")->width(), width);
        QCOMPARE(value->currentValue().toInt(), width);
        QCOMPARE(node->text(QAccessible::Description), description);
    }

    // Its value changes with each move, whatever makes it: keys, a drag, assistive technology.
    // (The events that tell a screen reader so reach it only over a real bridge: the end-to-end
    // tests check them.)
    void splitterValueFollowsEveryMove()
    {
        QAccessibleValueInterface *value = QAccessible::queryAccessibleInterface(splitter())->valueInterface();
        QVERIFY(value);
        QList<int> values;
        const auto read = [&] { values << value->currentValue().toInt(); };
        list()->setFocus(Qt::TabFocusReason);
        press(keys({Qt::Key_F8, Qt::Key_Right}));
        read();
        // Right leads to 190, and Escape returns to 170, where the F8 above began, not to the 180
        // read a moment ago.
        press(keys({Qt::Key_Right, Qt::Key_Escape}));
        read();
        dragSplitter(-40);
        read();
        value->setCurrentValue(1);
        read();
        // A column snapped to one pixel opens at 30 on the smallest step up.
        value->setCurrentValue(2);
        read();
        // In order: one step right of 170, Escape, a drag of -40 from 170, the collapse, and the
        // reopening.
        QCOMPARE(values, QList<int>({180, 170, 130, 1, 30}));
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
        // Turns the wanted width into a distance: 300 needs a drag of 130. For the collapsed case
        // -169 asks for 1 pixel, and for 170 the drag is 0.
        dragSplitter(dayColumn - lunartest::DayColumnWidth);
        QCOMPARE(widget("Panel1")->width(), dayColumn);
        FrmMain->resize(windowWidth, 500);
        QTRY_COMPARE(FrmMain->width(), windowWidth);
        // The whole change in width goes to the advice column: a window of 900 with the day column
        // at 170 leaves it 725. The wait allows for the layout following the resize later.
        QTRY_COMPARE(widget("Panel2")->width(), windowWidth - 5 - dayColumn);
        QCOMPARE(widget("Panel1")->width(), dayColumn);
        QCOMPARE(widget("Panel1")->height(), 500);
        QCOMPARE(widget("Panel2")->height(), 500);
    }

    void narrowingAfterTheDayColumnWidened_data()
    {
        QTest::addColumn<BarMove>("widen");
        QTest::newRow("F8, End, Enter") << BarMove([] { press(keys({Qt::Key_F8, Qt::Key_End, Qt::Key_Return})); });
        QTest::newRow("a drag") << BarMove([] { dragSplitter(1000); });
        QTest::newRow("assistive technology") << BarMove(
            [] { QAccessible::queryAccessibleInterface(splitter())->valueInterface()->setCurrentValue(5000); });
    }

    // The window narrows as at the start, whatever the day column's width: the description column
    // gives up its width, to nothing, and in a window narrower still the day column keeps its width,
    // cut off by the window's edge; widened again, the description column has its width back.
    void narrowingAfterTheDayColumnWidened()
    {
        QFETCH(BarMove, widen);
        const QSize atTheStart = FrmMain->minimumSize();
        const int height = FrmMain->height();
        list()->setFocus(Qt::TabFocusReason);
        widen();
        const int widest = lunartest::CalendarSize.width() - 5 - 30;
        QCOMPARE(widget("Panel1")->width(), widest);
        QCOMPARE(FrmMain->minimumSize(), atTheStart);
        // Where the columns lie, and how much of each is in view.
        const auto columns = [&](int width) {
            QString seen = u"window %1:"_s.arg(width);
            for (const char *name : {"Panel1", "Panel2"}) {
                const QRect place = widget(name)->geometry();
                seen += u" %1 at %2, %3x%4, %5 in view;"_s.arg(QLatin1StringView(name))
                            .arg(place.x())
                            .arg(place.width())
                            .arg(place.height())
                            .arg(place.intersected(FrmMain->rect()).width());
            }
            return seen;
        };
        QStringList seen, wanted;
        for (const int width : {widest + 5 + 4, 400, atTheStart.width(), lunartest::CalendarSize.width()}) {
            FrmMain->resize(width, height);
            QTRY_COMPARE(FrmMain->width(), width);
            seen << columns(width);
            wanted << u"window %1: Panel1 at 0, %2x%3, %4 in view; Panel2 at %5, %6x%3, %7 in view;"_s.arg(width)
                          .arg(widest)
                          .arg(height)
                          .arg(std::min(widest, width))
                          .arg(widest + 5)
                          .arg(std::max(1, width - widest - 5))
                          .arg(std::max(0, width - widest - 5));
        }
        QCOMPARE(seen, wanted);
    }

    // In a window narrowed past the day column, the bar's rule holds as before: a key that moves it
    // leaves the description column 30 pixels, and assistive technology is told the column's width
    // with a widest width it does not pass.
    void barRuleInAWindowNarrowedPastTheDayColumn()
    {
        list()->setFocus(Qt::TabFocusReason);
        press(keys({Qt::Key_F8, Qt::Key_End, Qt::Key_Return}));
        FrmMain->resize(400, FrmMain->height());
        QTRY_COMPARE(FrmMain->width(), 400);
        QAccessibleValueInterface *value = QAccessible::queryAccessibleInterface(splitter())->valueInterface();
        QCOMPARE(value->currentValue().toInt(), 681);
        QCOMPARE(value->maximumValue().toInt(), 681);
        press(keys({Qt::Key_F8, Qt::Key_Right}));
        QCOMPARE(widget("Panel1")->width(), 681);
        press(keys({Qt::Key_Left, Qt::Key_Return}));
        QCOMPARE(widget("Panel1")->width(), 400 - 5 - 30);
        QCOMPARE(widget("Panel2")->geometry(), QRect(400 - 30, 0, 30, FrmMain->height()));
        QCOMPARE(value->maximumValue().toInt(), 400 - 5 - 30);
    }
};

// The class is declared in a source file, so its moc output is included here at the end, where the
// class is already known.
LUNAR_TEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
