// The application object: window creation and ownership, the end of the program, and what becomes
// of an exception that escapes an event handler.

#include "lunartest.h"

#include "kit/form.h"

#include <QMessageBox>
#include <QTemporaryFile>
#include <QTimer>

#include <stdexcept>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList events;

class FirstForm;
class SecondForm;
class FailingForm;
FirstForm *First = nullptr;
SecondForm *Second = nullptr;
FailingForm *Failing = nullptr;

class FirstForm : public QWidget
{
public:
    FirstForm()
    {
        events << (First == this ? QStringLiteral("first sees itself") : QStringLiteral("first is not set"));
        events << (Second ? QStringLiteral("second already set") : QStringLiteral("second not yet"));
    }
    ~FirstForm() override { events << QStringLiteral("first destroyed"); }
};

class SecondForm : public QWidget
{
public:
    SecondForm() { events << (Second == this ? QStringLiteral("second sees itself") : QStringLiteral("second is not set")); }
    ~SecondForm() override { events << QStringLiteral("second destroyed"); }
};

class FailingForm : public QWidget
{
public:
    FailingForm() { throw std::runtime_error("the layout of FailingForm is missing"); }
};

// Runs 'action' once 'predicate' holds, checking every few milliseconds; gives up after 5 s.
void whenReady(const std::function<bool()> &predicate, const std::function<void()> &action, int triesLeft = 500)
{
    QTimer::singleShot(10, kit::Application::instance(), [=] {
        if (predicate())
            action();
        else if (triesLeft > 0)
            whenReady(predicate, action, triesLeft - 1);
    });
}

QMessageBox *errorBox()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

QPushButton *buttonOf(QMessageBox *box, const QString &text)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { events.clear(); }
    void cleanup() { kit::Application::instance()->destroyForms(); }

    void referenceIsSetBeforeConstruction()
    {
        auto *app = kit::Application::instance();
        app->createForm(First);
        app->createForm(Second);
        QCOMPARE(events, QStringList({u"first sees itself"_s, u"second not yet"_s, u"second sees itself"_s}));
        QCOMPARE(app->mainForm(), First);
        QVERIFY(First->testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(!Second->testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(!First->isVisible());
        QVERIFY(!Second->isVisible());
    }

    void windowsGoInReverseOrder()
    {
        auto *app = kit::Application::instance();
        app->createForm(First);
        app->createForm(Second);
        events.clear();
        app->destroyForms();
        QCOMPARE(events, QStringList({u"second destroyed"_s, u"first destroyed"_s}));
        QCOMPARE(First, nullptr);
        QCOMPARE(Second, nullptr);
        QCOMPARE(app->mainForm(), nullptr);
    }

    void failureWhileCreatingEndsTheProgram()
    {
        auto *app = kit::Application::instance();
        QTemporaryFile captured;
        QVERIFY(captured.open());
        std::fflush(stderr);
        const int savedStderr = ::dup(STDERR_FILENO);
        ::dup2(captured.handle(), STDERR_FILENO);
        const int status = app->run([app] {
            app->createForm(First);
            app->createForm(Failing);
        });
        std::fflush(stderr);
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);

        QVERIFY(status != 0);
        QCOMPARE(Failing, nullptr);
        QVERIFY(!First->isVisible());
        captured.seek(0);
        const QString message = QString::fromUtf8(captured.readAll());
        QVERIFY2(message.contains(QStringLiteral("the layout of FailingForm is missing")), qPrintable(message));
    }

    void closingTheMainWindowEndsTheProgram()
    {
        auto *app = kit::Application::instance();
        app->createForm(First);
        app->createForm(Second);
        First->show();
        Second->show();
        QVERIFY(QTest::qWaitForWindowExposed(Second));
        QTimer::singleShot(50, First, [] { First->close(); });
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

    void exceptionInHandler_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("status");
        QTest::newRow("go on") << "Продолжить" << 0;
        QTest::newRow("end the program") << "Завершить программу" << 1;
    }

    void exceptionInHandler()
    {
        QFETCH(QString, choice);
        QFETCH(int, status);
        auto *app = kit::Application::instance();
        app->createForm(First);
        First->show();

        QString shown;
        bool loopWentOn = false;
        QTimer::singleShot(0, First, [] { throw std::runtime_error("a handler failed"); });
        whenReady([] { return errorBox() != nullptr; }, [&] {
            QMessageBox *box = errorBox();
            shown = box->text();
            QPushButton *button = buttonOf(box, choice);
            QVERIFY(button);
            button->click();
            // After "go on" the loop keeps dispatching: this timer still fires.
            QTimer::singleShot(20, app, [&] {
                loopWentOn = true;
                app->exit(0);
            });
        });
        QCOMPARE(lunartest::execEventLoop(), status);
        QCOMPARE(shown, QStringLiteral("a handler failed"));
        QCOMPARE(loopWentOn, status == 0);
    }
};

LUNAR_TEST_MAIN(TestApplication)
#include "tst_application.moc"
