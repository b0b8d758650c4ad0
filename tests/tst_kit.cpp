// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The kit on its own: its rules of where a window goes (centred on its owner, kept on the screen),
// of a colour's contrast, of the web address a host name makes, and of the width the splitter bar
// gives the column before it when dragged or moved by a key, on tables of cases; and its layout
// helpers on small windows of their own, used as a form uses them: which widgets are the
// components a layout file declares, and in what order; designed sizes that grow from the innermost
// component outwards, once for each font.

#include "lunartest.h"

#include "kit/components.h"
#include "kit/contrast.h"
#include "kit/desktoptext.h"
#include "kit/layoutsize.h"
#include "kit/openurl.h"
#include "kit/placement.h"
#include "kit/splitter.h"

#include <QDialog>
#include <QFrame>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

template <class T>
T *named(const QString &name, QWidget *parent)
{
    auto *widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

// The widgets' names, in their order.
QString names(const QList<QWidget *> &widgets)
{
    QStringList list;
    for (const QWidget *widget : widgets)
        list << widget->objectName();
    return list.join(u", ");
}

// A fixed-size frame laid out around 'content', as a layout file declares one.
QFrame *fixedFrame(const QString &name, QSize size, QWidget *content)
{
    auto *frame = named<QFrame>(name, nullptr);
    frame->setFixedSize(size);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return frame;
}

} // namespace

class TestKit : public QObject
{
    Q_OBJECT

private:
    const QFont m_systemFont = QApplication::font();

private Q_SLOTS:
    void cleanup() { QApplication::setFont(m_systemFont); }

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

    void splitterKeys_data()
    {
        QTest::addColumn<int>("start"); // the width of the column before the bar
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<int>("available"); // the width both columns share
        QTest::addColumn<int>("width");
        const Qt::Key left = Qt::Key_Left, right = Qt::Key_Right;
        QTest::newRow("Right") << 170 << QKeyCombination(right) << 711 << 180;
        QTest::newRow("Left") << 170 << QKeyCombination(left) << 711 << 160;
        QTest::newRow("Ctrl+Right") << 170 << (Qt::CTRL | right) << 711 << 171;
        QTest::newRow("Ctrl+Left") << 170 << (Qt::CTRL | left) << 711 << 169;
        QTest::newRow("keypad Right") << 170 << (Qt::KeypadModifier | right) << 711 << 180;
        QTest::newRow("Left down to 30") << 40 << QKeyCombination(left) << 711 << 30;
        QTest::newRow("Left under 30 snaps") << 35 << QKeyCombination(left) << 711 << 1;
        QTest::newRow("Ctrl+Left from 30 snaps") << 30 << (Qt::CTRL | left) << 711 << 1;
        QTest::newRow("Left from the snapped column") << 1 << QKeyCombination(left) << 711 << 1;
        QTest::newRow("Right from the snapped column opens at 30") << 1 << QKeyCombination(right) << 711 << 30;
        QTest::newRow("Ctrl+Right from the snapped column opens at 30") << 1 << (Qt::CTRL | right) << 711 << 30;
        QTest::newRow("Right stops 30 from the right") << 675 << QKeyCombination(right) << 711 << 681;
        QTest::newRow("Right at the widest") << 681 << QKeyCombination(right) << 711 << 681;
        QTest::newRow("Home") << 170 << QKeyCombination(Qt::Key_Home) << 711 << 1;
        QTest::newRow("End") << 170 << QKeyCombination(Qt::Key_End) << 711 << 681;
        QTest::newRow("End from the snapped column") << 1 << QKeyCombination(Qt::Key_End) << 711 << 681;
        // A window narrowed after a drag keeps the column wider than the rule allows now.
        QTest::newRow("Right in a column left too wide") << 700 << QKeyCombination(right) << 711 << 700;
        QTest::newRow("Left in a column left too wide") << 700 << QKeyCombination(left) << 711 << 681;
        QTest::newRow("Right in a window too narrow for both") << 1 << QKeyCombination(right) << 50 << 1;
        QTest::newRow("End in a window too narrow for both") << 1 << QKeyCombination(Qt::Key_End) << 50 << 1;
    }

    void splitterKeys()
    {
        QFETCH(int, start);
        QFETCH(QKeyCombination, key);
        QFETCH(int, available);
        QFETCH(int, width);
        const std::optional<int> keyed = kit::Splitter::keyedWidth(start, key, available);
        QVERIFY2(keyed, "the key does not move the bar");
        QCOMPARE(*keyed, width);
    }

    void centredOn_data()
    {
        QTest::addColumn<QRect>("owner"); // its frame's position, and its client size
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("place");
        // The owner's frame position plus half the difference of the client sizes, divided toward
        // zero; worked out by hand.
        QTest::newRow("even differences") << QRect(50, 60, 716, 430) << QSize(500, 300) << QPoint(158, 125);
        QTest::newRow("odd differences") << QRect(40, 30, 716, 429) << QSize(501, 300) << QPoint(147, 94);
        QTest::newRow("the same size") << QRect(10, 20, 336, 240) << QSize(336, 240) << QPoint(10, 20);
        QTest::newRow("larger by even differences") << QRect(100, 100, 300, 200) << QSize(336, 240) << QPoint(82, 80);
        // -35 / 2 and -37 / 2 are -17 and -18 toward zero; floor division would give -18 and -19.
        QTest::newRow("larger by odd differences") << QRect(300, 300, 301, 203) << QSize(336, 240) << QPoint(283, 282);
        QTest::newRow("owner partly off the screen")
            << QRect(-400, -100, 716, 429) << QSize(336, 240) << QPoint(-210, -6);
    }

    void centredOn()
    {
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(QPoint, place);
        // Never shown, the window has no frame: its frame's position is its own.
        QWidget window;
        window.move(owner.topLeft());
        window.resize(owner.size());
        QCOMPARE(window.pos(), owner.topLeft());
        QCOMPARE(kit::centredOn(&window, size), place);
    }

    void positionWithin_data()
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

    void positionWithin()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, position);
        QCOMPARE(kit::positionWithin(frame, available), position);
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

    void declaredComponentsAreTheLayoutFilesOwn()
    {
        QWidget window;
        window.setObjectName(u"Window"_s);
        auto *outer = named<QFrame>(u"Outer"_s, &window);
        named<QPushButton>(u"Inner"_s, outer);
        auto *nameless = new QWidget(outer);
        named<QLabel>(u"Deep"_s, nameless);
        // A scroll area's contents lie inside Qt's own viewport.
        auto *area = named<QScrollArea>(u"Area"_s, &window);
        auto *contents = named<QWidget>(u"AreaContents"_s, nullptr);
        area->setWidget(contents);
        named<QLabel>(u"InArea"_s, contents);
        // Qt's own parts: a viewport and scroll bars.
        named<QListWidget>(u"List"_s, &window);
        named<QWidget>(u"qt_own_part"_s, &window);
        // A window that belongs to this one, with components of its own.
        auto *dialog = named<QDialog>(u"Dialog"_s, &window);
        named<QLabel>(u"InDialog"_s, dialog);
        named<QLabel>(u"Last"_s, &window);

        QCOMPARE(names(kit::declaredComponents(&window)),
                 u"Outer, Inner, Deep, Area, AreaContents, InArea, List, Last"_s);
        QCOMPARE(names(kit::declaredComponents(dialog)), u"InDialog"_s);
    }

    void designedSizesGrowFromTheInnermostOutwards()
    {
        // Three fixed sizes, one inside the other, each designed too small for what it holds.
        auto *button = named<QPushButton>(u"Button"_s, nullptr);
        button->setText(u"A caption wider than its button"_s);
        button->setFixedSize(20, 10);
        QFrame *inner = fixedFrame(u"Inner"_s, QSize(30, 20), button);
        QFrame *outer = fixedFrame(u"Outer"_s, QSize(40, 30), inner);
        QWidget window;
        (new QVBoxLayout(&window))->addWidget(outer);

        kit::followDesktopText(&window);

        QVERIFY2(button->width() > button->fontMetrics().horizontalAdvance(button->text()),
                 qPrintable(u"the caption is cut in a %1 pixels wide button"_s.arg(button->width())));
        // Each container holds what is inside it as grown, not as designed.
        for (QFrame *frame : {inner, outer}) {
            QVERIFY2(frame->minimumSize() == frame->layout()->totalMinimumSize(),
                     qPrintable(u"%1 is %2x%3, its layout needs %4x%5"_s.arg(frame->objectName())
                                    .arg(frame->minimumWidth())
                                    .arg(frame->minimumHeight())
                                    .arg(frame->layout()->totalMinimumSize().width())
                                    .arg(frame->layout()->totalMinimumSize().height())));
        }
    }

    void designedSizesGrowOnceForEachFontChange()
    {
        auto *button = named<QPushButton>(u"Button"_s, nullptr);
        button->setText(u"Caption"_s);
        button->setFixedSize(20, 10);
        QWidget window;
        (new QVBoxLayout(&window))->addWidget(fixedFrame(u"Frame"_s, QSize(30, 20), button));
        kit::DesignedSizes &sizes = kit::followDesktopText(&window);
        kit::sizeByLayout(&window, sizes);
        QVERIFY(lunartest::shown(&window));
        const QSize grownAtStart = button->size();
        QSignalSpy grown(&sizes, &kit::DesignedSizes::grown);

        QFont larger = m_systemFont;
        larger.setPixelSize(3 * QFontInfo(m_systemFont).pixelSize());
        QApplication::setFont(larger);
        QTRY_VERIFY2(grown.count() > 0, "the sizes did not grow for a larger font");
        // Whatever else the change has left to do.
        QCoreApplication::processEvents();
        QCOMPARE(grown.count(), 1);
        QTRY_VERIFY(button->width() > button->fontMetrics().horizontalAdvance(button->text()));
        QVERIFY(button->width() > grownAtStart.width());

        // And back, from the sizes designed.
        QApplication::setFont(m_systemFont);
        QTRY_VERIFY(grown.count() > 1);
        QCoreApplication::processEvents();
        QCOMPARE(grown.count(), 2);
        QTRY_COMPARE(button->size(), grownAtStart);
    }
};

LUNAR_TEST_MAIN(TestKit)
#include "tst_kit.moc"
