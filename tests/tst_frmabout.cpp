// The About dialog: its components, how it fits its texts and colours its address, its modal
// showing from the "?" button, and the web address.

#include "lunartest.h"

#include "buildinfo.h"
#include "kit/contrast.h"
#include "kit/label.h"
#include "kit/openurl.h"

#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

using lunartest::Forms;
using lunartest::History;
using lunartest::whileAboutShown;
using namespace Qt::StringLiterals;

namespace {

const QSize DesignedSize(336, 240);

QPalette schemeWithBackground(const QColor &window)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

} // namespace

class TestFrmAbout : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;
    QFont m_systemFont;
    QPalette m_systemPalette;

    template <class T = QWidget>
    static T *part(const char *name) { return Forms::component<T>(FrmAbout, name); }

    // What is left of the memo's viewport below the history's last line and the document's
    // margin; negative when a line is out of sight.
    static int historySpareHeight()
    {
        auto *memo = part<QPlainTextEdit>("Memo1");
        QTextCursor end(memo->document());
        end.movePosition(QTextCursor::End);
        const int bottom = memo->cursorRect(end).bottom() + 1 + int(memo->document()->documentMargin());
        return memo->viewport()->height() - bottom;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_systemFont = QApplication::font();
        m_systemPalette = QApplication::palette();
    }

    void init()
    {
        m_forms = std::make_unique<Forms>();
        FrmMain->move(100, 80);
        FrmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FrmMain));
        FrmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FrmMain));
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
        QCOMPARE(FrmAbout->objectName(), u"FrmAbout"_s);
        QCOMPARE(FrmAbout->modalResult(), int(kit::Dialog::None));
    }

    void dialogFromItsLayout()
    {
        QCOMPARE(FrmAbout->windowTitle(), u"О программе"_s);
        const Qt::WindowFlags flags = FrmAbout->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
    }

    void components_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("text");
        QTest::newRow("Memo1") << u"Memo1"_s << QPoint(8, 80) << History.join(u'\n');
        QTest::newRow("Label1") << u"Label1"_s << QPoint(15, 8) << u"Лунный календарь посадки растений 2011"_s;
        QTest::newRow("Label2") << u"Label2"_s << QPoint(16, 32) << u"1.003 (16.02.2011)"_s;
        QTest::newRow("Label3") << u"Label3"_s << QPoint(16, 56) << QString::fromUtf8(BuildInfo::SiteAddress);
    }

    void components()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, place);
        QFETCH(QString, text);
        QWidget *component = FrmAbout->findChild<QWidget *>(name);
        QVERIFY(component);
        QCOMPARE(component->parentWidget(), FrmAbout);
        QCOMPARE(component->pos(), place);
        if (auto *label = qobject_cast<QLabel *>(component)) {
            QCOMPARE(label->text(), text);
            // Labels size themselves to their text.
            QCOMPARE(label->size(), label->sizeHint());
        } else {
            QCOMPARE(qobject_cast<QPlainTextEdit *>(component)->toPlainText(), text);
        }
    }

    void okButtonStaysCentred()
    {
        auto *ok = part<QPushButton>("Button1");
        QCOMPARE(ok->text(), u"OK"_s);
        QCOMPARE(ok->size(), QSize(75, 25));
        // Designed at 122, left of the centre by 8.5, where it stays when the dialog grows; its
        // distances from the history and the bottom are checked in every font (fitsItsTexts).
        QCOMPARE(ok->x(), 122 + (FrmAbout->width() - DesignedSize.width()) / 2);
    }

    void fontsAndLook()
    {
        const QFont title = part("Label1")->font();
        QVERIFY(title.bold());
        QCOMPARE(title.weight(), QFont::Bold);
        QCOMPARE(title.pixelSize(), 15);
        QCOMPARE(title.family(), FrmAbout->font().family());
        for (const char *name : {"Label2", "Label3", "Memo1", "Button1"})
            QCOMPARE(part(name)->font(), FrmAbout->font());
        QCOMPARE(part("Label3")->cursor().shape(), Qt::PointingHandCursor);
    }

    void historyMemo()
    {
        auto *memo = part<QPlainTextEdit>("Memo1");
        const QStringList lines = memo->toPlainText().split(u'\n');
        QCOMPARE(lines, History);
        // The version shown above is the newest in the history.
        QVERIFY(lines.first().startsWith(part<QLabel>("Label2")->text() + u" - "_s));
    }

    void fitsItsTexts_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("the system's font") << 0;
        QTest::newRow("a small font") << 6;
        QTest::newRow("a large font") << 16;
        QTest::newRow("a very large font") << 26;
    }

    void fitsItsTexts()
    {
        QFETCH(int, points);
        if (points > 0) {
            QFont font = m_systemFont;
            font.setPointSize(points);
            QApplication::setFont(font);
            QTRY_COMPARE(part("Memo1")->font().pointSize(), points);
        }
        FrmAbout->show();
        QVERIFY(QTest::qWaitForWindowExposed(FrmAbout));

        auto *title = part<QLabel>("Label1");
        QVERIFY(FrmAbout->rect().contains(title->geometry()));
        QVERIFY(title->width() >= title->fontMetrics().horizontalAdvance(title->text()));
        for (const char *name : {"Label2", "Label3"})
            QVERIFY2(FrmAbout->rect().contains(part(name)->geometry()), name);

        auto *memo = part<QPlainTextEdit>("Memo1");
        QCOMPARE(memo->toPlainText(), History.join(u'\n'));
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QVERIFY(!memo->horizontalScrollBar()->isVisible());
        QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
        QVERIFY(historySpareHeight() >= 0);
        // OK stays as far below the history and above the bottom as designed.
        QCOMPARE(part("Button1")->y(), memo->geometry().bottom() + 1 + 8);
        QCOMPARE(FrmAbout->height() - part("Button1")->geometry().bottom() - 1, 7);

        // Just enough: the designed size, or a label or the history fills what it grew to.
        int widest = 0;
        for (const char *name : {"Label1", "Label2", "Label3"})
            widest = std::max(widest, part(name)->geometry().right() + 1 + 8);
        QVERIFY(FrmAbout->width() == DesignedSize.width() || FrmAbout->width() == widest);
        QVERIFY(FrmAbout->height() == DesignedSize.height() || historySpareHeight() <= 1);
        QCOMPARE(memo->width(), FrmAbout->width() - 16);

        // Nothing lies over anything else.
        const QList<QWidget *> parts = {part("Label1"), part("Label2"), part("Label3"), memo, part("Button1")};
        for (qsizetype i = 1; i < parts.size(); ++i)
            QVERIFY(parts.at(i)->y() > parts.at(i - 1)->geometry().bottom());
        FrmAbout->hide();
    }

    void followsAChangeOfTheSystemFont()
    {
        const QSize before = FrmAbout->size();
        QFont large = m_systemFont;
        large.setPointSize(20);
        QApplication::setFont(large);
        // The title has a size of its own; the history follows the system's font.
        QTRY_VERIFY(FrmAbout->height() > before.height());
        QVERIFY(FrmAbout->width() >= before.width());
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
        QApplication::setPalette(schemeWithBackground(background));
        QTRY_COMPARE(FrmAbout->palette().color(FrmAbout->backgroundRole()), background);
        const QColor address = part("Label3")->palette().color(QPalette::Active, QPalette::WindowText);
        QVERIFY2(kit::contrastRatio(address, background) >= 4.5, qPrintable(address.name()));
        QCOMPARE(part("Label3")->palette().color(QPalette::Inactive, QPalette::WindowText), address);
        if (designedBlue) {
            QCOMPARE(address, QColor(0, 0, 255));
        } else {
            QVERIFY(address != QColor(0, 0, 255));
            QVERIFY2(address.blue() > address.red() && address.blue() > address.green(), qPrintable(address.name()));
        }
    }

    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // Values from the WCAG 2 definition.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same colour") << QColor(0x32, 0x32, 0x32) << QColor(0x32, 0x32, 0x32) << 1.0;
        QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(Qt::white) << 8.59;
        QTest::newRow("blue on Adwaita-dark") << QColor(0, 0, 255) << QColor(0x32, 0x32, 0x32) << 1.49;
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }

    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(kit::contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(kit::contrastRatio(a, b))));
    }

    void questionButtonShowsItModally()
    {
        auto *question = Forms::component<QPushButton>(FrmMain, "Button1");
        bool checked = false;
        QTimer::singleShot(0, FrmMain, [&] {
            QTRY_VERIFY(FrmAbout->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), FrmAbout);
            QCOMPARE(FrmAbout->modalResult(), int(kit::Dialog::None));
            QCOMPARE(FrmAbout->pos(), QPoint(FrmMain->x() + (FrmMain->width() - FrmAbout->width()) / 2,
                                              FrmMain->y() + (FrmMain->height() - FrmAbout->height()) / 2));
            QTRY_COMPARE(QApplication::focusWidget(), part("Button1"));
            checked = true;
            QTest::mouseClick(part("Button1"), Qt::LeftButton);
        });
        QTest::mouseClick(question, Qt::LeftButton);
        QVERIFY(checked);
        QVERIFY(!FrmAbout->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(FrmAbout->modalResult(), int(kit::Dialog::Cancel));
        QTRY_COMPARE(QApplication::activeWindow(), FrmMain);
    }

    void calendarKeepsItsLooksBehindTheDialog()
    {
        QWidget *days = m_forms->list();
        const QImage before = days->grab().toImage();
        QImage during;
        whileAboutShown([&] {
            QVERIFY(QApplication::activeModalWidget() == FrmAbout);
            during = days->grab().toImage();
            FrmAbout->close();
        });
        QVERIFY(!before.isNull());
        QVERIFY(before == during);
    }

    void everyWayOfClosingGivesCancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << u"OK"_s;
        QTest::newRow("space on OK") << u"space"_s;
        QTest::newRow("title bar or Alt+F4") << u"close"_s;
    }

    void everyWayOfClosingGivesCancel()
    {
        QFETCH(QString, how);
        const int result = whileAboutShown([&] {
            if (how == u"OK")
                QTest::mouseClick(part("Button1"), Qt::LeftButton);
            else if (how == u"space")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            else
                FrmAbout->close();
        });
        QCOMPARE(result, int(kit::Dialog::Cancel));
        QVERIFY(!FrmAbout->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void escapeAndEnterCloseNothing()
    {
        QString memoText;
        const int result = whileAboutShown([&] {
            QTRY_COMPARE(QApplication::focusWidget(), part("Button1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(FrmAbout->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(FrmAbout->isVisible());

            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), part("Memo1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), u"note"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            QVERIFY(FrmAbout->isVisible());
            memoText = part<QPlainTextEdit>("Memo1")->toPlainText();
            FrmAbout->close();
        });
        QCOMPARE(result, int(kit::Dialog::Cancel));
        QCOMPARE(memoText, History.join(u'\n') + u"\nnote\n"_s);
    }

    void followsTheMainWindow()
    {
        // Both places leave the dialog inside the offscreen platform's 800x800 screen.
        for (const QPoint where : {QPoint(60, 250), QPoint(20, 30)}) {
            FrmMain->move(where);
            QTRY_COMPARE(FrmMain->pos(), where);
            QPoint placed;
            whileAboutShown([&] {
                placed = FrmAbout->pos();
                FrmAbout->close();
            });
            QCOMPARE(placed, kit::Dialog::centredPosition(FrmMain, FrmAbout->size()));
            QCOMPARE(placed, QPoint(where.x() + (716 - FrmAbout->width()) / 2,
                                    where.y() + (429 - FrmAbout->height()) / 2));
        }
    }

    void centringUsesIntegerDivision()
    {
        QWidget owner;
        owner.setGeometry(10, 10, 101, 51);
        QCOMPARE(kit::Dialog::centredPosition(&owner, QSize(50, 20)), QPoint(owner.x() + 25, owner.y() + 15));
        QCOMPARE(kit::Dialog::centredPosition(&owner, QSize(150, 80)), QPoint(owner.x() - 24, owner.y() - 14));
    }

    void mainWindowTakesNoInputMeanwhile()
    {
        // Input comes through the window system, as a user's does, so that modality applies.
        auto *list = m_forms->list();
        auto *question = Forms::component<QPushButton>(FrmMain, "Button1");
        QWindow *window = FrmMain->windowHandle();
        const QPoint day4 = list->viewport()->mapTo(FrmMain, list->visualItemRect(list->item(3)).center());
        QSignalSpy questionClicks(question, &QPushButton::clicked);
        whileAboutShown([&] {
            QTest::mouseClick(window, Qt::LeftButton, {}, day4);
            QTest::keyClick(window, Qt::Key_End);
            QTest::mouseClick(window, Qt::LeftButton, {}, question->mapTo(FrmMain, question->rect().center()));
            QVERIFY(FrmAbout->isVisible());
            FrmAbout->close();
        });
        QCOMPARE(questionClicks.count(), 0);
        QCOMPARE(list->itemIndex(), -1);
        QCOMPARE(m_forms->labelText(), m_forms->dayText(1));
        // And it takes input again once the dialog is gone.
        QTest::mouseClick(window, Qt::LeftButton, {}, day4);
        QCOMPARE(m_forms->labelText(), m_forms->dayText(4));
    }

    void addressGoesToTheBrowser()
    {
        lunartest::BrowserProbe browser;
        QDesktopServices::setUrlHandler(u"http"_s, &browser, "openUrl");
        bool stillOpen = false;
        whileAboutShown([&] {
            QTest::mouseClick(part("Label3"), Qt::LeftButton);
            stillOpen = FrmAbout->isVisible();
            FrmAbout->close();
        });
        QDesktopServices::unsetUrlHandler(u"http"_s);
        QVERIFY(stillOpen);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(u"http://"_s + QString::fromUtf8(BuildInfo::SiteAddress))});
        QCOMPARE(browser.opened.first().toString(), u"http://"_s + QString::fromUtf8(BuildInfo::SiteAddress));
    }

    void webAddressIsAlwaysExplicit_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::newRow("host") << u"lunarcalendar.example"_s << u"http://lunarcalendar.example"_s;
        QTest::newRow("a name that is also a file") << u"setup.exe"_s << u"http://setup.exe"_s;
        QTest::newRow("single label") << u"localhost"_s << u"http://localhost"_s;
    }

    void webAddressIsAlwaysExplicit()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QCOMPARE(kit::webAddress(host).toString(), url);
    }

    void mainWindowStillEndsTheProgramAfterTheDialog()
    {
        whileAboutShown([] { FrmAbout->close(); });
        QTimer::singleShot(20, FrmMain, [] { FrmMain->close(); });
        QCOMPARE(lunartest::execEventLoop(), 0);
    }

    void quitWhileShownEndsCleanly()
    {
        auto *app = kit::Application::instance();
        auto *question = Forms::component<QPushButton>(FrmMain, "Button1");
        QTimer::singleShot(0, question, [question] { question->click(); });
        QTimer poll;
        poll.callOnTimeout(app, [&] {
            if (FrmAbout->isVisible())
                app->quit();
        });
        poll.start(10);
        QCOMPARE(lunartest::execEventLoop(), 0);
        QVERIFY(!FrmAbout->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

LUNAR_TEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
