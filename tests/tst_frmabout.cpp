// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The About dialog on the offscreen platform: its texts, its layout at any font, its showing from
// the "?" button, closing it, the keyboard, and its web address.

#include "lunartest.h"

#include "buildinfo.h"
#include "kit/contrast.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QWindow>

#include <numeric>

using lunartest::component;
using lunartest::History;
using namespace Qt::StringLiterals;

namespace {

template <class T = QWidget>
T *part(const char *name)
{
    return component<T>(FrmAbout, name);
}

// How many lines the history takes on the screen, wrapped ones counted.
int visualLines()
{
    const QList<int> lines = lunartest::historyLines();
    return std::accumulate(lines.cbegin(), lines.cend(), 0);
}

// Where OK must be, as designed: 8 pixels below the history, 7 above the dialog's bottom, and
// left of the centre as far as at the designed width.
QPoint okPlace()
{
    return {122 + (FrmAbout->width() - lunartest::AboutSize.width()) / 2, part("Memo1")->geometry().bottom() + 1 + 8};
}

// A key typed into the dialog, as the keyboard delivers it: to its window, whose focus widget takes
// it; nothing when the dialog is gone.
void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(FrmAbout->windowHandle(), key, modifiers);
}

QString ink(QWidget *widget)
{
    return lunartest::strongestInk(widget->grab().toImage(), FrmAbout->palette().color(QPalette::Window)).name();
}

} // namespace

class TestFrmAbout : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;
    QFont m_systemFont;
    QPalette m_systemPalette;
    lunartest::BrowserProbe m_browser;

    void setSystemFont(int points)
    {
        QFont font = m_systemFont;
        font.setPointSize(points);
        QApplication::setFont(font);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_systemFont = QApplication::font();
        m_systemPalette = QApplication::palette();
        QDesktopServices::setUrlHandler(u"http"_s, &m_browser, "openUrl");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"http"_s); }

    void init()
    {
        // A handler bound to a name that does not exist shows up only as a warning at run time.
        QTest::failOnWarning(QRegularExpression(u"No such (slot|signal)"_s));
        m_browser.opened.clear();
        m_forms = std::make_unique<Forms>();
        FrmMain->move(100, 80);
        QVERIFY(lunartest::shownActive(FrmMain));
    }

    void cleanup()
    {
        m_forms.reset();
        QApplication::setFont(m_systemFont);
        QApplication::setPalette(m_systemPalette);
    }

    void hiddenAfterStartUp()
    {
        QVERIFY(!FrmAbout->isVisible());
        QCOMPARE(FrmAbout->windowTitle(), u"О программе"_s);
        // A sizeable frame with the window menu, minimise and maximise buttons.
        const Qt::WindowFlags flags = FrmAbout->windowFlags();
        QVERIFY(flags.testFlags(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
        QVERIFY(FrmAbout->minimumSize() != FrmAbout->maximumSize());
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("title") << "Label1"_ba << u"Лунный календарь посадки растений 2011"_s;
        // The history's newest entry: the history row below starts with it.
        QTest::newRow("version") << "Label2"_ba << lunartest::Version;
        QTest::newRow("web address") << "Label3"_ba << QString::fromUtf8(BuildInfo::SiteAddress);
        QTest::newRow("history") << "Memo1"_ba << History.join(u'\n');
        QTest::newRow("OK") << "Button1"_ba << u"OK"_s;
    }

    void texts()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, text);
        QWidget *widget = part(name.constData());
        QString shown;
        if (auto *label = qobject_cast<QLabel *>(widget))
            shown = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        else if (auto *memo = qobject_cast<QTextEdit *>(widget))
            shown = memo->toPlainText();
        else
            shown = qobject_cast<QPushButton *>(widget)->text();
        QCOMPARE(shown.toUtf8(), text.toUtf8());
    }

    void fontsAndLook()
    {
        const QFont title = part("Label1")->font();
        QVERIFY(title.bold());
        QCOMPARE(title.pixelSize(), lunartest::desktopText(QFontInfo(FrmAbout->font()).pixelSize()).title);
        QCOMPARE(title.family(), FrmAbout->font().family());
        for (const char *name : {"Label2", "Label3", "Memo1", "Button1"})
            QCOMPARE(part(name)->font(), FrmAbout->font());
        QCOMPARE(part("Label3")->cursor().shape(), Qt::PointingHandCursor);
    }

    void textFollowsTheDesktops_data()
    {
        QTest::addColumn<int>("desktop"); // the desktop's text, in pixels
        QTest::addColumn<int>("title"); // the title's character height, in pixels
        for (const lunartest::DesktopText &text : lunartest::DesktopTexts)
            QTest::newRow(text.name) << text.desktop << text.title;
    }

    void textFollowsTheDesktops()
    {
        QFETCH(int, desktop);
        QFETCH(int, title);
        m_forms.reset();
        m_forms = lunartest::formsForDesktopText(desktop);
        QVERIFY(lunartest::shown(FrmAbout));

        // That the texts show whole in these sizes, tst_looks checks in each desktop set-up's own fonts.
        auto *label = part<QLabel>("Label1");
        QCOMPARE(label->font().pixelSize(), title);
        QVERIFY(label->font().bold());
        // OK is never smaller than designed.
        auto *ok = part<QPushButton>("Button1");
        QVERIFY(ok->width() >= lunartest::OkSize.width() && ok->height() >= lunartest::OkSize.height());
        if (desktop <= lunartest::DesignedTextPixels)
            QCOMPARE(ok->size(), lunartest::OkSize);
    }

    void fitsItsTexts_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("the system's font") << 0;
        QTest::newRow("a small font") << 6;
        QTest::newRow("a large font") << 16;
        QTest::newRow("too large for the screen") << 28;
    }

    void fitsItsTexts()
    {
        QFETCH(int, points);
        if (points > 0) {
            setSystemFont(points);
            QTRY_COMPARE(part("Memo1")->font().pointSize(), points);
        }
        QVERIFY(lunartest::shown(FrmAbout));
        // A font change is followed by a new size once every component has taken the font.
        QTRY_COMPARE(FrmAbout->size(), QLayout::closestAcceptableSize(FrmAbout, FrmAbout->size()));

        // Laid out anew for a font changed while the program runs, at sizes no desktop set-up has
        // (tst_looks checks the set-ups' fonts as the windows are created).
        auto *title = part<QLabel>("Label1");
        QVERIFY(FrmAbout->rect().contains(title->geometry()));
        QVERIFY(title->width() >= title->fontMetrics().horizontalAdvance(title->text()));
        for (const char *name : {"Label2", "Label3", "Button1"})
            QVERIFY2(FrmAbout->rect().contains(part(name)->geometry()), name);
        QVERIFY(lunartest::historyInView());
        QCOMPARE(part("Button1")->pos(), okPlace());
        QCOMPARE(FrmAbout->height() - part("Button1")->geometry().bottom() - 1, 7);

        // The six lines stay six, unless the screen is too narrow for them.
        const int screenWidth = FrmAbout->screen()->availableGeometry().width();
        if (FrmAbout->frameGeometry().width() < screenWidth)
            QCOMPARE(visualLines(), 6);
        else
            QVERIFY(visualLines() > 6);

        // Just wide enough: as designed, as the title needs, or one pixel less wraps the history.
        const int width = FrmAbout->width();
        if (width > lunartest::AboutSize.width() && width > title->geometry().right() + 1 + 8 && visualLines() == 6) {
            FrmAbout->resize(width - 1, FrmAbout->height());
            QVERIFY2(visualLines() > 6, "the dialog is wider than the history needs");
        }

        // Nothing lies over anything else.
        const QList<QWidget *> parts = {part("Label1"), part("Label2"), part("Label3"), part("Memo1"), part("Button1")};
        for (qsizetype i = 1; i < parts.size(); ++i)
            QVERIFY(parts.at(i)->y() > parts.at(i - 1)->geometry().bottom());
    }

    void keepsEverythingInViewWhenResized_data()
    {
        QTest::addColumn<int>("dw");
        QTest::addColumn<int>("dh");
        QTest::newRow("narrower and shorter") << -60 << -60;
        QTest::newRow("as narrow as it goes") << -1000 << 0;
        QTest::newRow("larger") << 100 << 80;
    }

    void keepsEverythingInViewWhenResized()
    {
        QFETCH(int, dw);
        QFETCH(int, dh);
        setSystemFont(12);
        QVERIFY(lunartest::shown(FrmAbout));
        QTRY_COMPARE(visualLines(), 6);
        const QSize memo = part("Memo1")->size();

        // As the user's drag of the frame would.
        FrmAbout->resize(FrmAbout->size() + QSize(dw, dh));
        QTRY_VERIFY2(
            lunartest::historyInView(),
            qPrintable(
                u"resized to %1x%2, the history is not all in view"_s.arg(FrmAbout->width()).arg(FrmAbout->height())));
        QCOMPARE(part("Button1")->pos(), okPlace());
        QCOMPARE(FrmAbout->height() - part("Button1")->geometry().bottom() - 1, 7);
        // No text squeezed below its height.
        for (const char *name : {"Label1", "Label2", "Label3"})
            QVERIFY2(part(name)->height() >= part(name)->sizeHint().height(), name);
        if (dw < 0) {
            QVERIFY2(visualLines() > 6, "a narrower history wraps");
        } else {
            QCOMPARE(visualLines(), 6);
            // The room the dialog gains goes to the history.
            QCOMPARE(part("Memo1")->size(), memo + QSize(dw, dh));
        }
    }

    void followsAChangeOfTheSystemFont()
    {
        const QSize before = FrmAbout->size();
        setSystemFont(20);
        QTRY_VERIFY(FrmAbout->height() > before.height());
        QVERIFY(FrmAbout->width() > before.width());
        QApplication::setFont(m_systemFont);
        QTRY_COMPARE(FrmAbout->size(), before);
    }

    void addressReadsOnEveryScheme_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("designedBlue");
        QTest::newRow("white") << QColor(Qt::white) << true;
        QTest::newRow("light grey") << QColor(0xef, 0xef, 0xef) << true;
        QTest::newRow("Adwaita-dark") << QColor(0x32, 0x32, 0x32) << false;
        QTest::newRow("black") << QColor(Qt::black) << false;
        QTest::newRow("mid grey") << QColor(0x80, 0x80, 0x80) << false;
    }

    void addressReadsOnEveryScheme()
    {
        QFETCH(QColor, background);
        QFETCH(bool, designedBlue);
        // A change of the colour scheme while the program runs.
        QPalette scheme = m_systemPalette;
        scheme.setColor(QPalette::Window, background);
        QApplication::setPalette(scheme);
        QTRY_COMPARE(FrmAbout->palette().color(QPalette::Window), background);
        const QColor address(ink(part("Label3")));
        QVERIFY2(kit::contrastRatio(address, background) >= lunartest::ReadableContrast, qPrintable(address.name()));
        if (designedBlue) {
            QCOMPARE(address, lunartest::AddressBlue);
        } else {
            QVERIFY2(address.blue() > address.red() && address.blue() > address.green(), qPrintable(address.name()));
        }
    }

    void questionButtonShowsItOverTheCalendar()
    {
        QVERIFY2(lunartest::aboutShown(),
                 "the dialog did not come up, or the click on \"?\" did not return while it was up");
        // The calendar's own dialog, a window of its own, which window systems keep over the calendar.
        QCOMPARE(FrmAbout->parentWidget(), FrmMain);
        QVERIFY(FrmAbout->isWindow());
        QCOMPARE(FrmAbout->windowHandle()->transientParent(), FrmMain->windowHandle());
        QCOMPARE(QApplication::focusWidget(), part("Button1"));
        // Blocked by the dialog, not disabled: a disabled calendar would be drawn greyed.
        QVERIFY(FrmMain->isEnabled());
        QTest::mouseClick(part("Button1"), Qt::LeftButton);
        QVERIFY2(!FrmAbout->isVisible(), "OK left the dialog open");
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), FrmMain);
    }

    void focusStartsOnOkAtEveryShowing()
    {
        QVERIFY(lunartest::aboutShown());
        part("Memo1")->setFocus(Qt::TabFocusReason);
        FrmAbout->close();
        QVERIFY(lunartest::aboutShown());
        QCOMPARE(QApplication::focusWidget(), part("Button1"));
    }

    void calendarKeepsItsLooksBehindTheDialog()
    {
        QWidget *days = lunartest::dayList();
        const QImage before = days->grab().toImage();
        QVERIFY(lunartest::aboutShown());
        QVERIFY(!before.isNull());
        QVERIFY(before == days->grab().toImage());
    }

    void everyWayOfClosingEndsTheShowingAlike_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click on OK") << u"click"_s;
        QTest::newRow("Space on OK") << u"space"_s;
        QTest::newRow("the title-bar button, the window menu or Alt+F4") << u"window"_s;
    }

    void everyWayOfClosingEndsTheShowingAlike()
    {
        QFETCH(QString, how);
        QSignalSpy finished(FrmAbout, &QDialog::finished);
        QVERIFY2(lunartest::aboutShown(), "the dialog did not come up");
        if (how == u"click")
            QTest::mouseClick(part("Button1"), Qt::LeftButton);
        else if (how == u"space")
            type(Qt::Key_Space);
        else
            FrmAbout->windowHandle()->close(); // the window system's request to close it
        QVERIFY2(!FrmAbout->isVisible(),
                 qPrintable(QString::fromLatin1(QTest::currentDataTag()) + u" left the dialog open"_s));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The calendar has the activation back.
        QTRY_COMPARE(QApplication::activeWindow(), FrmMain);
    }

    void escapeAndEnterCloseNothing()
    {
        QVERIFY2(lunartest::aboutShown(), "the dialog did not come up");
        type(Qt::Key_Escape);
        type(Qt::Key_Return);
        type(Qt::Key_Tab);
        type(Qt::Key_Escape);
        type(Qt::Key_End, Qt::ControlModifier);
        type(Qt::Key_Enter);
        QVERIFY2(FrmAbout->isVisible(), "Escape or Enter closed the dialog");
        // Typed after those keys, so it shows only if the dialog was still there to take them.
        for (char letter : {'n', 'o', 't', 'e'})
            QTest::keyClick(FrmAbout->windowHandle(), letter);
        QCOMPARE(part<QTextEdit>("Memo1")->toPlainText(), History.join(u'\n') + u"\nnote"_s);
    }

    void keyboardReachesTheAddress()
    {
        QVERIFY2(lunartest::aboutShown(), "the dialog did not come up");
        QWidget *address = part("Label3");
        const QImage unfocused = address->grab().toImage();
        QList<QWidget *> tabs;
        for (int i = 0; i < 2; ++i) {
            type(Qt::Key_Tab);
            tabs << QApplication::focusWidget();
        }
        const QImage afterTab = address->grab().toImage();
        type(Qt::Key_Return);
        QCOMPARE(m_browser.opened, QList<QUrl>{lunartest::siteUrl()});
        QVERIFY2(FrmAbout->isVisible(), "Enter on the address closed the dialog");
        type(Qt::Key_Tab);
        tabs << QApplication::focusWidget();
        type(Qt::Key_Backtab);
        tabs << QApplication::focusWidget();
        const QImage afterBacktab = address->grab().toImage();
        QCOMPARE(tabs, QList<QWidget *>({part("Memo1"), part("Label3"), part("Button1"), part("Label3")}));
        QVERIFY2(afterTab != unfocused, "the address shows no focus after one Tab from the history");
        QVERIFY2(afterBacktab != unfocused, "the address shows no focus after Shift+Tab from OK");
    }

    void clickOnTheAddressOpensItOnce()
    {
        QVERIFY2(lunartest::aboutShown(), "the dialog did not come up");
        QTest::mouseClick(part("Label3"), Qt::LeftButton);
        QVERIFY2(FrmAbout->isVisible(), "a click on the address closed the dialog");
        QCOMPARE(m_browser.opened, QList<QUrl>{lunartest::siteUrl()});
    }

    void addressOpensThroughItsAccessibilityAction()
    {
        QVERIFY2(lunartest::aboutShown(), "the dialog did not come up");
        // What switch access and voice control do: the control's "press" action, not a key.
        QAccessibleInterface *address = QAccessible::queryAccessibleInterface(part("Label3"));
        QVERIFY(address && address->actionInterface());
        QCOMPARE(address->role(), QAccessible::Link);
        // Assistive technology offers only the actions a control lists; Qt lists none but SetFocus
        // for a link.
        const QStringList actions = address->actionInterface()->actionNames();
        QVERIFY2(actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(actions.join(u", ")));
        address->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_browser.opened, QList<QUrl>{lunartest::siteUrl()});
        QVERIFY2(FrmAbout->isVisible(), "pressing the address closed the dialog");
    }

    void centredOnTheCalendar_data()
    {
        QTest::addColumn<QRect>("calendar");
        QTest::addColumn<QSize>("dialog");
        QTest::addColumn<QPoint>("place");
        // The calendar's frame position plus half the difference of the two client sizes, rounded
        // towards zero; worked out by hand. Every place lies within the offscreen platform's 800x800
        // screen, so that keeping the dialog on the screen does not move it.
        QTest::newRow("even differences") << QRect(50, 60, 716, 429) << QSize(500, 300) << QPoint(158, 124);
        QTest::newRow("odd differences") << QRect(40, 30, 716, 429) << QSize(501, 301) << QPoint(147, 94);
        QTest::newRow("dialog larger than the calendar")
            << QRect(300, 300, 301, 203) << QSize(500, 300) << QPoint(201, 252);
    }

    void centredOnTheCalendar()
    {
        QFETCH(QRect, calendar);
        QFETCH(QSize, dialog);
        QFETCH(QPoint, place);
        // Shown once elsewhere first: every showing is centred anew.
        QVERIFY(lunartest::aboutShown());
        FrmAbout->close();
        FrmMain->move(calendar.topLeft());
        FrmMain->resize(calendar.size());
        QTRY_COMPARE(FrmMain->geometry().size(), calendar.size());
        FrmAbout->resize(dialog);
        QCOMPARE(FrmAbout->size(), dialog);
        QVERIFY(lunartest::aboutShown());
        QCOMPARE(FrmAbout->pos(), place);
    }

    void mainWindowTakesNoInputMeanwhile()
    {
        // Input comes through the window system, as a user's does, so that modality applies.
        kit::ListBox *list = lunartest::dayList();
        auto *question = component<QPushButton>(FrmMain, "Button1");
        QWindow *window = FrmMain->windowHandle();
        const QPoint day4 = list->viewport()->mapTo(FrmMain, list->visualItemRect(list->item(3)).center());
        QSignalSpy questionClicks(question, &QPushButton::clicked);
        QVERIFY(lunartest::aboutShown());
        QTest::mouseClick(window, Qt::LeftButton, {}, day4);
        QTest::keyClick(window, Qt::Key_End);
        QTest::mouseClick(window, Qt::LeftButton, {}, question->mapTo(FrmMain, question->rect().center()));
        QVERIFY(FrmAbout->isVisible());
        QCOMPARE(questionClicks.count(), 1); // the click that showed the dialog
        QCOMPARE(list->itemIndex(), -1);
        QCOMPARE(lunartest::advice()->text(), lunartest::dayText(1));
        // And it takes input again once the dialog is gone.
        FrmAbout->close();
        QTest::mouseClick(window, Qt::LeftButton, {}, day4);
        QCOMPARE(lunartest::advice()->text(), lunartest::dayText(4));
    }

    void questionPressedByAssistiveTechnologyOpensNoSecondShowing()
    {
        auto *question = component<QPushButton>(FrmMain, "Button1");
        QVERIFY(lunartest::aboutShown());
        // The user has moved the dialog aside; a second showing would centre it again.
        const QPoint aside = FrmAbout->pos() + QPoint(40, 30);
        FrmAbout->move(aside);
        QSignalSpy questionClicks(question, &QPushButton::clicked);
        QSignalSpy finished(FrmAbout, &QDialog::finished);
        // What a screen reader or switch access does: the button's "Press" action, which modality
        // does not block.
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(question);
        QVERIFY(button && button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY2(questionClicks.wait(2000), "the press action did not reach \"?\"");
        QVERIFY(FrmAbout->isVisible());
        QCOMPARE(FrmAbout->pos(), aside);
        QCOMPARE(finished.count(), 0);
    }

    void minimisedDialogComesBackWithTheCalendar()
    {
        QVERIFY(lunartest::aboutShown());
        FrmAbout->showMinimized(); // the dialog's minimise button
        QTRY_VERIFY2(FrmMain->isMinimized(), "the calendar, which takes no input, stayed up without its dialog");
        FrmMain->showNormal(); // a task bar's click on the calendar
        QTRY_VERIFY2(!FrmAbout->isMinimized(), "the calendar came back without its dialog");
        QVERIFY(FrmAbout->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), FrmAbout);
    }

    void mainWindowStillEndsTheProgramAfterTheDialog()
    {
        QVERIFY(lunartest::aboutShown());
        FrmAbout->close();
        QTimer::singleShot(0, FrmMain, [] { FrmMain->close(); });
        QCOMPARE(lunartest::execEventLoop(), 0);
    }

    void quitWhileShownEndsCleanly()
    {
        QVERIFY(lunartest::aboutShown());
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(lunartest::execEventLoop(), 0);
        // The program's end takes the dialog with it, then the calendar.
        m_forms.reset();
        QCOMPARE(FrmAbout, nullptr);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

LUNAR_TEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
