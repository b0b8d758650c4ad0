// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The calendar window in a real X11 window (Xvfb with a window manager): its place on the screen,
// the keyboard focus the window manager's activation gives it, and what it draws there, read back
// from the X server. The few inputs here (a day chosen, the splitter dragged) are Qt Test's: they
// reach the window through Qt's window-system interface, not through the X server. Real X input is
// the end-to-end tests' (tests/e2e), and what the windows do with their input the offscreen tests'.

#include "lunartest.h"

#include "kit/splitter.h"

#include <QAccessible>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>

using lunartest::component;

namespace {

// The pixels a widget shows on the screen, read back from the X server.
QImage onScreen(QWidget *widget)
{
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, topLeft.x(), topLeft.y(), widget->width(), widget->height()).toImage();
}

// The bounding box of the pixels within 'area' that differ from the colour at its centre-left
// edge, i.e. the caption drawn on a plain face.
QRect inkBox(const QImage &image, const QRect &area, QRgb face)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != face)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TestX11FrmMain : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Forms> m_forms;

    static QWidget *widget(const char *name) { return component(FrmMain, name); }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void init()
    {
        m_forms = std::make_unique<Forms>();
        QVERIFY(lunartest::shownActive(FrmMain));
    }

    void cleanup() { m_forms.reset(); }

    void designedPlace()
    {
        QCOMPARE(FrmMain->windowTitle(), lunartest::CalendarTitle);
        QTRY_COMPARE(FrmMain->frameGeometry().topLeft(), QPoint(268, 195));
        QCOMPARE(FrmMain->size(), lunartest::CalendarSize);
        // The window manager framed it, so the client area sits inside the frame.
        QVERIFY(FrmMain->geometry().top() > 195);
    }

    void startStateWithFocus()
    {
        QTRY_COMPARE(QApplication::focusWidget(), lunartest::dayList());
        QCOMPARE(lunartest::dayList()->currentRow(), -1);
        QVERIFY(lunartest::dayList()->selectedItems().isEmpty());
        QCOMPARE(lunartest::advice()->text(), lunartest::dayText(1));
    }

    void bevels_data()
    {
        QTest::addColumn<QString>("panel");
        for (const char *name : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void bevels()
    {
        QFETCH(QString, panel);
        QWidget *face = widget(panel.toLatin1().constData());
        QTRY_VERIFY(!onScreen(face).isNull());
        const QImage image = onScreen(face);
        const QRgb light = face->palette().color(QPalette::Light).rgb();
        const QRgb dark = face->palette().color(QPalette::Dark).rgb();
        const int w = image.width();
        const int h = image.height();
        // A raised bevel one pixel wide: light on the top and left edges, dark on the bottom and right.
        QCOMPARE(image.pixel(0, h / 2), light);
        QCOMPARE(image.pixel(w / 2, 0), light);
        QCOMPARE(image.pixel(w - 1, h / 2), dark);
        QCOMPARE(image.pixel(w / 2, h - 1), dark);
        // Every child starts one pixel in.
        const QList<QWidget *> children = face->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child->isVisible())
                QVERIFY(QRect(1, 1, w - 2, h - 2).contains(child->geometry()));
        }
    }

    void captionsCentredOverTheWholeBar_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("Март 2011") << QStringLiteral("Panel3");
        QTest::newRow("Описание") << QStringLiteral("Panel4");
    }

    void captionsCentredOverTheWholeBar()
    {
        QFETCH(QString, panel);
        auto *bar = component<QLabel>(FrmMain, panel.toLatin1().constData());
        const QImage image = onScreen(bar);
        const QRgb faceColour = bar->palette().color(QPalette::Window).rgb();
        // The "?" button covers the bar's right end; the caption is centred on the whole bar anyway.
        QRect area(2, 2, bar->width() - 4, bar->height() - 4);
        if (auto *button = bar->findChild<QWidget *>(QStringLiteral("Button1")))
            area.setRight(button->x() - 2);
        const QRect ink = inkBox(image, area, faceColour);
        QVERIFY2(ink.isValid(), "no caption drawn");
        const QPointF inkCentre = QRectF(ink).center();
        const QPointF barCentre = QRectF(bar->contentsRect()).center();
        QVERIFY2(
            qAbs(inkCentre.x() - barCentre.x()) <= 2.0,
            qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        QVERIFY(qAbs(inkCentre.y() - barCentre.y()) <= 3.0);
        // The heading's character height: capitals and digits are at most that tall.
        QVERIFY(ink.height() <= bar->font().pixelSize());
        QVERIFY(ink.height() >= 9);
    }

    void transparentLabel()
    {
        const QImage image = onScreen(lunartest::advice());
        const QRgb face = widget("Panel6")->palette().color(QPalette::Window).rgb();
        // Below the text, the label shows its panel's face.
        QCOMPARE(image.pixel(image.width() - 5, image.height() - 5), face);
        QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), face);
        // The text starts at the top-left corner.
        const QRect ink = inkBox(image, image.rect(), face);
        QVERIFY(ink.isValid());
        QVERIFY(ink.left() <= 3);
        QVERIFY(ink.top() <= 5);
    }

    void wrapsToTheColumn()
    {
        auto *label = lunartest::advice();
        const QRgb face = widget("Panel6")->palette().color(QPalette::Window).rgb();
        const auto inkHeight = [&] { return inkBox(onScreen(label), label->rect(), face).height(); };
        lunartest::clickDay(22);
        QCOMPARE(label->text(), lunartest::dayText(22));
        const int wide = inkHeight();

        auto *bar = component<kit::Splitter>(FrmMain, "Splitter1");
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 100));
        QTest::mouseMove(bar, QPoint(2 + 380, 100));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2 + 380, 100));
        QTRY_COMPARE(widget("Panel2")->width(),
                     lunartest::CalendarSize.width() - 5 - (lunartest::DayColumnWidth + 380));
        // In the narrow column the same text takes more lines.
        QTRY_VERIFY2(inkHeight() > wide, qPrintable(QStringLiteral("%1 vs %2").arg(inkHeight()).arg(wide)));
    }

    // A window that was already active when assistive technology connected (the calendar at its
    // start, on a busy machine, before Qt reached the accessibility bus) is announced as active
    // once it has, as Qt announces a window that becomes active later; with no window active then,
    // nothing is. The connection is played by telling Qt's observers, on the real bus.
    void activeWindowAnnouncedWhenAssistiveTechnologyConnects()
    {
        // The accessibility bus starts when something first asks for it, as a screen reader does.
        QAccessible::isActive();
        QCOMPARE(QProcess::execute(QStringLiteral("dbus-send"),
                                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                    QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                    QStringLiteral("org.a11y.Bus.GetAddress")}),
                 0);
        QTRY_VERIFY2(QAccessible::isActive(), "Qt did not reach the accessibility bus");
        static QList<QObject *> announced;
        announced.clear();
        const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::StateChanged
                && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().active)
                announced.append(event->object());
        });
        const auto restore = qScopeGuard([previous] { QAccessible::installUpdateHandler(previous); });

        QAccessible::setActive(true);
        QTRY_COMPARE(announced, QList<QObject *>{FrmMain});
        QCoreApplication::processEvents();
        QCOMPARE(announced, QList<QObject *>{FrmMain});

        FrmMain->hide();
        QTRY_VERIFY(!QApplication::activeWindow());
        announced.clear();
        QAccessible::setActive(true);
        QCoreApplication::processEvents();
        QCOMPARE(announced, QList<QObject *>{});
    }

    // With the day column at its widest, the window manager still narrows the window as at the
    // start: at 400 pixels its right edge cuts off the day list, and widened again the description
    // column shows beside the column, which kept its width.
    void narrowsPastAWidenedDayColumn()
    {
        QTRY_VERIFY(QApplication::focusWidget());
        for (const Qt::Key key : {Qt::Key_F8, Qt::Key_End, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        const int widest = lunartest::CalendarSize.width() - 5 - 30;
        QCOMPARE(widget("Panel1")->width(), widest);
        const int height = FrmMain->height();
        // Whether the screen shows, in the last ten pixels of the window's width, what 'column'
        // draws there.
        const auto edgeShows = [&](const char *column) {
            QWidget *shown = widget(column);
            const QRect strip(FrmMain->width() - 10, 60, 10, height - 120);
            const QImage own = shown->grab(strip.translated(-shown->pos())).toImage();
            return onScreen(FrmMain).copy(strip).convertToFormat(QImage::Format_RGB32)
                == own.convertToFormat(QImage::Format_RGB32);
        };

        FrmMain->resize(400, height);
        QTRY_COMPARE(FrmMain->size(), QSize(400, height));
        QCOMPARE(widget("Panel1")->width(), widest);
        QTRY_VERIFY(edgeShows("Panel1"));

        FrmMain->resize(lunartest::CalendarSize.width(), height);
        QTRY_COMPARE(FrmMain->size(), QSize(lunartest::CalendarSize.width(), height));
        QCOMPARE(widget("Panel1")->width(), widest);
        QCOMPARE(widget("Panel2")->width(), 30);
        QTRY_VERIFY(edgeShows("Panel2"));
    }
};

LUNAR_TEST_MAIN(TestX11FrmMain)
#include "tst_x11_frmmain.moc"
