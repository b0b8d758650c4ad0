// The About dialog: its components, its modal showing from the "?" button, and the web address.

#include "lunartest.h"

#include "buildinfo.h"
#include "kit/label.h"
#include "kit/openurl.h"

#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QTimer>

using lunartest::Forms;
using namespace Qt::StringLiterals;

namespace {

const QStringList History = {
    u"1.003 (16.02.2011) - Исправлены небольшие ошибки"_s,
    u"1.002 (15.02.2011) - Исправлена ошибка с повторным "_s,
    u"                                   выводом первого элемента"_s,
    u"                                - Оптимизирован размер программы"_s,
    u"1.001 (03.02.2011) - Улучшен интерфейс"_s,
    u"1.000 (30.01.2011) - Первый публичный релиз"_s,
};

} // namespace

class TestFrmAbout : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;

    template <class T = QWidget>
    static T *part(const char *name) { return Forms::component<T>(FrmAbout, name); }

    // Runs 'inside' once the dialog is up, then shows it modally the way "?" does and returns
    // the modal result. 'inside' must close the dialog.
    int whileShown(const std::function<void()> &inside)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        poll.callOnTimeout(FrmAbout, [&] {
            if (!ran && FrmAbout->isVisible()) {
                ran = true;
                poll.stop();
                inside();
                if (FrmAbout->isVisible() && QTest::currentTestFailed())
                    FrmAbout->close();
            }
        });
        poll.start();
        const int result = FrmAbout->showModal();
        [&] { QVERIFY(ran); }();
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_forms = std::make_unique<Forms>();
        FrmMain->move(100, 80);
        FrmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FrmMain));
        FrmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FrmMain));
    }

    void cleanup() { m_forms.reset(); }

    void hiddenAfterStartUp()
    {
        QVERIFY(!FrmAbout->isVisible());
        QCOMPARE(FrmAbout->objectName(), u"FrmAbout"_s);
        QCOMPARE(FrmAbout->modalResult(), int(kit::Dialog::None));
    }

    void dialogFromItsLayout()
    {
        QCOMPARE(FrmAbout->windowTitle(), u"О программе"_s);
        QCOMPARE(FrmAbout->size(), QSize(336, 240));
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
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("Button1") << u"Button1"_s << QPoint(122, 208) << QSize(75, 25) << u"OK"_s;
        QTest::newRow("Memo1") << u"Memo1"_s << QPoint(8, 80) << QSize(320, 120) << History.join(u'\n');
        // Labels size themselves to their text: the size is the text's, the place the designed one.
        QTest::newRow("Label1") << u"Label1"_s << QPoint(15, 8) << QSize() << u"Лунный календарь посадки растений 2011"_s;
        QTest::newRow("Label2") << u"Label2"_s << QPoint(16, 32) << QSize() << u"1.003 (16.02.2011)"_s;
        QTest::newRow("Label3") << u"Label3"_s << QPoint(16, 56) << QSize()
                                << QString::fromUtf8(BuildInfo::SiteAddress);
    }

    void components()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, place);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QWidget *component = FrmAbout->findChild<QWidget *>(name);
        QVERIFY(component);
        QCOMPARE(component->parentWidget(), FrmAbout);
        QCOMPARE(component->pos(), place);
        if (auto *label = qobject_cast<QLabel *>(component)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->size(), label->sizeHint());
        } else {
            QCOMPARE(component->size(), size);
            if (auto *button = qobject_cast<QPushButton *>(component))
                QCOMPARE(button->text(), text);
            if (auto *memo = qobject_cast<QPlainTextEdit *>(component))
                QCOMPARE(memo->toPlainText(), text);
        }
    }

    void fontsAndLook()
    {
        const QFont title = part("Label1")->font();
        QVERIFY(title.bold());
        QCOMPARE(title.weight(), QFont::Bold);
        QCOMPARE(title.pixelSize(), 15);
        for (const char *name : {"Label2", "Label3", "Memo1", "Button1"})
            QCOMPARE(part(name)->font(), FrmAbout->font());
        QCOMPARE(part("Label3")->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(part("Label3")->cursor().shape(), Qt::PointingHandCursor);
    }

    void historyMemo()
    {
        auto *memo = part<QPlainTextEdit>("Memo1");
        const QStringList lines = memo->toPlainText().split(u'\n');
        QCOMPARE(lines, History);
        QVERIFY(lines.at(1).endsWith(u"повторным "_s));
        QVERIFY(lines.at(2).startsWith(QString(35, u' ') + u"в"_s));
        QVERIFY(lines.at(3).startsWith(QString(32, u' ') + u"-"_s));
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The version shown above is the newest in the history.
        QVERIFY(lines.first().startsWith(part<QLabel>("Label2")->text()));
    }

    void noDefaultOrCancelButton()
    {
        auto *ok = part<QPushButton>("Button1");
        QVERIFY(!ok->isDefault());
        QVERIFY(!ok->autoDefault());
    }

    void questionButtonShowsItModally()
    {
        auto *question = Forms::component<QPushButton>(FrmMain, "Button1");
        bool checked = false;
        QTimer::singleShot(0, FrmMain, [&] {
            QTRY_VERIFY(FrmAbout->isVisible());
            QVERIFY(!FrmMain->isEnabled());
            QCOMPARE(FrmAbout->modalResult(), int(kit::Dialog::None));
            QCOMPARE(FrmAbout->pos(), QPoint(FrmMain->x() + (FrmMain->width() - 336) / 2,
                                              FrmMain->y() + (FrmMain->height() - 240) / 2));
            QTRY_COMPARE(QApplication::focusWidget(), part("Button1"));
            checked = true;
            QTest::mouseClick(part("Button1"), Qt::LeftButton);
        });
        QTest::mouseClick(question, Qt::LeftButton);
        QVERIFY(checked);
        QVERIFY(!FrmAbout->isVisible());
        QVERIFY(FrmMain->isEnabled());
        QCOMPARE(FrmAbout->modalResult(), int(kit::Dialog::Cancel));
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
        const int result = whileShown([&] {
            if (how == u"OK")
                QTest::mouseClick(part("Button1"), Qt::LeftButton);
            else if (how == u"space")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            else
                FrmAbout->close();
        });
        QCOMPARE(result, int(kit::Dialog::Cancel));
        QVERIFY(!FrmAbout->isVisible());
        QVERIFY(FrmMain->isEnabled());
    }

    void escapeAndEnterCloseNothing()
    {
        QString memoText;
        const int result = whileShown([&] {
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
            whileShown([&] {
                placed = FrmAbout->pos();
                FrmAbout->close();
            });
            QCOMPARE(placed, kit::Dialog::centredPosition(FrmMain, QSize(336, 240)));
            QCOMPARE(placed, QPoint(where.x() + (716 - 336) / 2, where.y() + (429 - 240) / 2));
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
        auto *list = Forms::component<kit::ListBox>(FrmMain, "ListBoxLeft");
        // Qt reports that the blocked window did not take the input: exactly what is wanted here.
        QTest::ignoreMessage(QtWarningMsg, "Mouse event \"MousePress\" not accepted by receiving widget");
        QTest::ignoreMessage(QtWarningMsg, "Mouse event \"MouseRelease\" not accepted by receiving widget");
        QTest::ignoreMessage(QtWarningMsg, "Keyboard event not accepted by receiving widget");
        QTest::ignoreMessage(QtWarningMsg, "Keyboard event not accepted by receiving widget");
        whileShown([&] {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
            QTest::keyClick(FrmMain, Qt::Key_End);
            FrmAbout->close();
        });
        QCOMPARE(list->itemIndex(), -1);
        QCOMPARE(m_forms->labelText(), m_forms->dayText(1));
        // And it works again once the dialog is gone.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        QCOMPARE(m_forms->labelText(), m_forms->dayText(4));
    }

    void addressGoesToTheBrowser()
    {
        lunartest::BrowserProbe browser;
        QDesktopServices::setUrlHandler(u"http"_s, &browser, "openUrl");
        bool stillOpen = false;
        whileShown([&] {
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
        whileShown([] { FrmAbout->close(); });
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
        QVERIFY(FrmMain->isEnabled());
    }
};

LUNAR_TEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
