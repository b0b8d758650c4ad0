// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Random user input on a real X11 display: thousands of seeded, reproducible actions (clicks
// anywhere in both windows, drags of the splitter bar and elsewhere, keys, F8 among them, which
// lets the arrows move the bar, window resizes, opening and closing the About dialog), each
// followed by a check of what must always hold:
//  - the program still answers: every action is started from its event loop, and a watchdog
//    fails the run when none has been for a while (a stray modal loop, a hang);
//  - the label shows the selected day's text, or day 1's while no day was ever selected, and a
//    day once chosen stays chosen;
//  - the day column is 1 pixel wide or at least 30, it changes width only when the splitter is
//    dragged or moved by a key, and right after a move the description column is at least 30
//    pixels wide;
//  - the About dialog is hidden, or modal and centred on the main window as that window was when
//    the dialog was placed (read from the X server, once the window manager has framed it); no
//    window shows up but the two and context menus;
//  - the web address goes to the browser as http://<site> and nothing else does.
// Menus and drags of selected text run event loops of their own; the actions go on from inside
// them, as a user's would.
//
// RANDOM_EVENTS=N sets the number of actions (default 3000), RANDOM_SEED=S the seed, and
// RANDOM_TRACE=1 prints every action. A failure names the seed and the action, so
// `RANDOM_SEED=S RANDOM_EVENTS=<action>` plays it again.

#include "lunartest.h"

#include "kit/splitter.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace Qt::StringLiterals;

// The drags go past the windows' edges on purpose; Qt Test warns of every such event.
QtMessageHandler defaultMessageHandler = nullptr;
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!(type == QtWarningMsg && message.contains(u"occurs outside target window")))
        defaultMessageHandler(type, context, message);
}

qint64 environmentNumber(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

class RandomInput : public QObject
{
    Q_OBJECT

public:
    RandomInput()
        : m_seed(quint32(environmentNumber("RANDOM_SEED", 20110301)))
        , m_actions(environmentNumber("RANDOM_EVENTS", 3000))
        , m_random(m_seed)
        , m_trace(qEnvironmentVariableIntValue("RANDOM_TRACE") != 0)
    {
    }

private:
    // --- the windows' parts ------------------------------------------------------------------
    template <class T = QWidget>
    static T *part(QWidget *form, const char *name)
    {
        return lunartest::component<T>(form, name);
    }
    static kit::ListBox *list() { return lunartest::dayList(); }
    static QLabel *label() { return lunartest::advice(); }
    static kit::Splitter *splitter() { return part<kit::Splitter>(FrmMain, "Splitter1"); }
    static QWidget *dayColumn() { return part(FrmMain, "Panel1"); }
    static QWidget *descriptionColumn() { return part(FrmMain, "Panel2"); }
    static QPoint centreIn(QWidget *form, QWidget *widget) { return widget->mapTo(form, widget->rect().center()); }

    bool dialogShown() const { return FrmAbout && FrmAbout->isVisible(); }

    // Where the top-left corner of a window's frame is on the X screen, as the X server has it:
    // the client window's place less the frame extents the window manager declares. (Qt's own
    // idea of a frame's place can be provisional for a while after a mapping.)
    std::optional<QPoint> frameOnScreen(QWidget *form) const
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !form->windowHandle() || !form->windowHandle()->handle())
            return std::nullopt;
        xcb_connection_t *connection = x11->connection();
        const auto window = xcb_window_t(form->winId());
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        if (!place)
            return std::nullopt;
        QPoint client(place->dst_x, place->dst_y);
        std::free(place);
        xcb_get_property_reply_t *extents = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, m_frameExtentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (!extents || xcb_get_property_value_length(extents) != 16) {
            std::free(extents);
            return std::nullopt; // not framed yet
        }
        const auto *sides = static_cast<const uint32_t *>(xcb_get_property_value(extents)); // left, right, top, bottom
        client -= QPoint(int(sides[0]), int(sides[2]));
        std::free(extents);
        return client;
    }

    // --- input, as the window system delivers it: Qt Test's events to the windows ----------------
    // 'form's window, or none once it is hidden: input goes only to a window on the screen.
    static QWindow *shown(QWidget *form) { return form->isVisible() ? form->windowHandle() : nullptr; }

    void click(QWidget *form, QPoint at, Qt::MouseButton button = Qt::LeftButton, bool twice = false)
    {
        QWindow *window = shown(form);
        if (!window)
            return;
        m_events += twice ? 5 : 3;
        QTest::mouseMove(window, at);
        if (twice)
            QTest::mouseDClick(window, button, {}, at);
        else
            QTest::mouseClick(window, button, {}, at);
    }

    void drag(QWidget *form, QPoint from, QPoint to, int moves)
    {
        QWindow *window = shown(form);
        if (!window)
            return;
        m_events += 2 + moves;
        QTest::mouseMove(window, from);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int i = 1; i <= moves && shown(form); ++i)
            QTest::mouseMove(window, from + (to - from) * i / moves);
        // A button pressed in a window that has gone meanwhile is let go over the main window.
        QTest::mouseRelease(shown(form) ? window : FrmMain->windowHandle(), Qt::LeftButton, {}, to);
    }

    void key(QWidget *form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!form->windowHandle() || !form->isVisible())
            return;
        m_events += 2;
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }

    // What the window manager does for Alt+F4 or the title bar's close button.
    void closeFromWindowManager(QWidget *form)
    {
        if (!form->windowHandle() || !form->isVisible())
            return;
        ++m_events;
        QCloseEvent close;
        QCoreApplication::sendEvent(form->windowHandle(), &close);
        QCoreApplication::processEvents();
    }

    QPoint anywhere(QWidget *form, int beyond = 0)
    {
        return {int(m_random.bounded(-beyond, form->width() + beyond)),
                int(m_random.bounded(-beyond, form->height() + beyond))};
    }

    // The size of a window's client area as the X server has it.
    QSize sizeOnScreen(QWidget *form) const
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
            x11->connection(), xcb_get_geometry(x11->connection(), xcb_window_t(form->winId())), nullptr);
        if (!geometry)
            return {};
        const QSize size(geometry->width, geometry->height);
        std::free(geometry);
        return size;
    }

    // --- the actions ---------------------------------------------------------------------------
    QString act()
    {
        QWidget *keyTarget = dialogShown() ? static_cast<QWidget *>(FrmAbout) : FrmMain;
        const int dice = int(m_random.bounded(100));
        if (dice < 18) {
            const QPoint at = anywhere(FrmMain);
            const int roll = int(m_random.bounded(10));
            const auto button = roll == 0 ? Qt::RightButton : roll == 1 ? Qt::MiddleButton : Qt::LeftButton;
            click(FrmMain, at, button, roll == 2);
            return u"click %1,%2 button %3%4 in the main window"_s.arg(at.x())
                .arg(at.y())
                .arg(int(button))
                .arg(roll == 2 ? u" twice"_s : QString());
        }
        if (dice < 30) {
            kit::ListBox *days = list();
            const int row = int(m_random.bounded(days->count()));
            const QRect rect = days->visualItemRect(days->item(row));
            if (!days->viewport()->rect().intersects(rect))
                return u"(day %1 is scrolled out of sight)"_s.arg(row + 1);
            const QPoint at = days->viewport()->mapTo(FrmMain, rect.center());
            click(FrmMain, at);
            return u"click day %1 at %2,%3"_s.arg(row + 1).arg(at.x()).arg(at.y());
        }
        if (dice < 45) {
            const QPoint from = splitter()->mapTo(
                FrmMain,
                QPoint(int(m_random.bounded(splitter()->width())), int(m_random.bounded(splitter()->height()))));
            const QPoint to(int(m_random.bounded(-60, FrmMain->width() + 60)),
                            int(m_random.bounded(-60, FrmMain->height() + 60)));
            const int moves = 1 + int(m_random.bounded(4));
            drag(FrmMain, from, to, moves);
            return u"drag the splitter from %1,%2 to %3,%4 in %5 moves"_s.arg(from.x())
                .arg(from.y())
                .arg(to.x())
                .arg(to.y())
                .arg(moves);
        }
        if (dice < 50) {
            QWidget *form = dialogShown() && m_random.bounded(2) ? static_cast<QWidget *>(FrmAbout) : FrmMain;
            const QPoint from = anywhere(form);
            const QPoint to = anywhere(form, 40);
            drag(form, from, to, 1 + int(m_random.bounded(3)));
            return u"drag from %1,%2 to %3,%4 in %5"_s.arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()).arg(
                form->objectName());
        }
        if (dice < 75) {
            static const Qt::Key keys[] = {
                Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,   Qt::Key_Home,   Qt::Key_End,
                Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_0,    Qt::Key_1,       Qt::Key_2,      Qt::Key_3,
                Qt::Key_5,      Qt::Key_9,        Qt::Key_Tab,  Qt::Key_Backtab, Qt::Key_Escape, Qt::Key_Return,
                Qt::Key_Enter,  Qt::Key_Space,    Qt::Key_F4,   Qt::Key_F8,
            };
            const Qt::Key chosen = keys[m_random.bounded(int(std::size(keys)))];
            const Qt::KeyboardModifiers modifiers = chosen == Qt::Key_F4 ? Qt::AltModifier
                : chosen == Qt::Key_Backtab                              ? Qt::ShiftModifier
                                                                         : Qt::NoModifier;
            key(keyTarget, chosen, modifiers);
            if (chosen == Qt::Key_F4 && keyTarget == FrmAbout)
                closeFromWindowManager(FrmAbout); // Alt+F4 is the window manager's to act on
            return u"key %1 in %2"_s.arg(QKeySequence(chosen | modifiers).toString(), keyTarget->objectName());
        }
        if (dice < 81) {
            const QSize size(int(m_random.bounded(120, 1000)), int(m_random.bounded(80, 780)));
            resizeMain(size);
            return u"resize the main window to %1x%2"_s.arg(size.width()).arg(size.height());
        }
        if (dice < 86) {
            click(FrmMain, centreIn(FrmMain, part(FrmMain, "Button1")));
            return u"click ?"_s;
        }
        if (!dialogShown())
            return u"(the dialog is not shown)"_s;
        if (dice < 91) {
            const QPoint at = anywhere(FrmAbout);
            const bool right = m_random.bounded(4) == 0;
            click(FrmAbout, at, right ? Qt::RightButton : Qt::LeftButton);
            return u"click %1,%2%3 in the dialog"_s.arg(at.x()).arg(at.y()).arg(right ? u" right"_s : QString());
        }
        if (dice < 94) {
            click(FrmAbout, centreIn(FrmAbout, part(FrmAbout, "Label3")));
            return u"click the web address"_s;
        }
        if (dice < 97) {
            click(FrmAbout, centreIn(FrmAbout, part(FrmAbout, "Button1")));
            return u"click OK"_s;
        }
        closeFromWindowManager(FrmAbout);
        return u"close the dialog from the window manager"_s;
    }

    void resizeMain(QSize size)
    {
        ++m_events;
        m_waitingUntil = QDeadlineTimer(1000 + StallMs);
        FrmMain->resize(size);
        // The window manager answers the request; wait until the X server has the window at that
        // size and Qt has heard so, so no late answer lands in a later action (a window made
        // narrower later may squeeze the description column).
        const QSize wanted = size.expandedTo(FrmMain->minimumSize()).boundedTo(FrmMain->maximumSize());
        if (!QTest::qWaitFor([&] { return sizeOnScreen(FrmMain) == wanted && FrmMain->size() == wanted; }, 1000))
            qDebug("the window manager made the main window %dx%d", FrmMain->width(), FrmMain->height());
        m_waitingUntil = QDeadlineTimer();
    }

    // --- the checks ----------------------------------------------------------------------------
    QString violation()
    {
        if (!FrmMain || !FrmMain->isVisible())
            return u"the main window is gone"_s;

        const int row = list()->itemIndex();
        if (row >= 0)
            m_everSelected = true;
        else if (m_everSelected)
            return u"the chosen day lost its selection"_s;
        const QString expected = lunartest::dayText(row >= 0 ? row + 1 : 1);
        if (label()->text() != expected)
            return u"the label shows \"%1\" while %2 wants \"%3\""_s.arg(
                label()->text(), row >= 0 ? u"day %1"_s.arg(row + 1) : u"no choice"_s, expected);

        const int day = dayColumn()->width();
        if (day != kit::Splitter::CollapsedWidth && day < kit::Splitter::SnapLimit)
            return u"the day column is %1 pixels wide"_s.arg(day);
        if (m_splitterMoves == 0 && day != m_dayWidth)
            return u"the day column went from %1 to %2 pixels without a move of the splitter"_s.arg(m_dayWidth)
                .arg(day);
        if (m_splitterMoves > 0) {
            if (m_lastMovedTo != day)
                return u"the splitter reported %1 pixels, the day column is %2"_s.arg(m_lastMovedTo).arg(day);
            if (descriptionColumn()->width() < kit::Splitter::SnapLimit)
                return u"after a move of the splitter the description column is %1 pixels wide"_s.arg(
                    descriptionColumn()->width());
        }
        m_dayWidth = day;

        if (dialogShown()) {
            if (QApplication::activeModalWidget() != FrmAbout)
                return u"the About dialog is shown but does not keep the calendar from taking input"_s;
            // The window manager places the frame a moment after the mapping: wait for it.
            QElapsedTimer waited;
            waited.start();
            m_waitingUntil = QDeadlineTimer(2000 + StallMs);
            std::optional<QPoint> frame;
            const bool placed = QTest::qWaitFor(
                [&] {
                    frame = frameOnScreen(FrmAbout);
                    return !dialogShown() || frame == m_dialogPlace;
                },
                2000);
            m_waitingUntil = QDeadlineTimer();
            m_longestPlacement = std::max(m_longestPlacement, waited.elapsed());
            if (!placed) {
                return u"the About dialog's frame is at %1 on the screen (Qt says %2,%3), not centred at %4,%5"_s
                    .arg(frame ? u"%1,%2"_s.arg(frame->x()).arg(frame->y()) : u"no known place"_s)
                    .arg(FrmAbout->x())
                    .arg(FrmAbout->y())
                    .arg(m_dialogPlace.x())
                    .arg(m_dialogPlace.y());
            }
        } else if (m_depth == 0 && QApplication::activeModalWidget()) {
            return u"the main window stays blocked with the dialog closed"_s;
        }
        if (!FrmMain->isEnabled())
            return u"the main window is disabled, and drawn greyed"_s;
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->isVisible() && window != FrmMain && window != FrmAbout && !qobject_cast<QMenu *>(window))
                return u"an unexpected window is shown: %1 \"%2\""_s.arg(
                    QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
        }
        const QUrl site = lunartest::siteUrl();
        for (const QUrl &url : std::as_const(m_browser.opened)) {
            if (url != site)
                return u"the browser was asked to open %1"_s.arg(url.toString());
        }
        return {};
    }

    // --- the run -------------------------------------------------------------------------------
    void scheduleNext()
    {
        if (m_pending || m_done)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, &RandomInput::step);
    }

    void step()
    {
        m_pending = false;
        if (m_done)
            return;
        if (m_step >= m_actions) {
            finish({});
            return;
        }
        const qint64 number = ++m_step;
        m_splitterMoves = 0;
        ++m_depth;
        m_stall.start();
        const QString action = act();
        --m_depth;
        // A step that opened a menu comes back here only once the menu has been closed by later
        // steps, which ran in the menu's own event loop meanwhile.
        if (m_done)
            return;
        if (m_trace)
            std::printf("%lld: %s%s\n", number, qPrintable(action),
                        dialogShown() ? qPrintable(u" [dialog at %1,%2]"_s.arg(FrmAbout->x()).arg(FrmAbout->y())) : "");
        const QString broken = violation();
        m_stall.stop();
        if (!broken.isEmpty()) {
            finish(u"after action %1 (%2): %3"_s.arg(number).arg(action, broken));
            return;
        }
        scheduleNext();
    }

    void finish(const QString &failure)
    {
        m_done = true;
        m_failure = failure;
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (dialogShown())
            FrmAbout->reject();
        m_loop.quit();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == FrmAbout) {
            // Placed just now by "?": where it must stay while shown.
            const QPoint main = frameOnScreen(FrmMain).value_or(FrmMain->pos());
            m_dialogPlace = {main.x() + (FrmMain->width() - FrmAbout->width()) / 2,
                             main.y() + (FrmMain->height() - FrmAbout->height()) / 2};
            ++m_dialogShowings;
        } else if (event->type() == QEvent::MouseButtonPress && watched == splitter()) {
            ++m_splitterPresses;
        }
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            // Some menus (a scroll bar's) run an event loop of their own, and the action that opened
            // them waits in it: go on from in there at once.
            scheduleNext();
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            QSKIP("random input needs the xcb platform");
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY2(x11, "the X11 connection is not at hand");
        const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            x11->connection(), xcb_intern_atom(x11->connection(), 0, sizeof name - 1, name), nullptr);
        QVERIFY(atom);
        m_frameExtentsAtom = atom->atom;
        std::free(atom);
        QDesktopServices::setUrlHandler(u"http"_s, &m_browser, "openUrl");
        QDesktopServices::setUrlHandler(u"https"_s, &m_browser, "openUrl");
        defaultMessageHandler = qInstallMessageHandler(messageHandler);
        // The windows come into being the way the program's start-up creates them.
        m_forms = std::make_unique<Forms>();
        QVERIFY(lunartest::shownActive(FrmMain));
        qApp->installEventFilter(this);
        // An action that does not come back soon waits in an event loop of its own that no window
        // announces (a drag of selected text, a menu): the next actions go on from in there, as
        // the user's would.
        m_stall.setSingleShot(true);
        m_stall.setInterval(StallMs);
        connect(&m_stall, &QTimer::timeout, this, [this] {
            // Within one of the test's own bounded waits, unless that wait lasts far too long.
            if (!m_waitingUntil.isForever() && !m_waitingUntil.hasExpired())
                m_stall.start();
            else
                scheduleNext();
        });
        connect(splitter(), &kit::Splitter::moved, this, [this](int width) {
            ++m_splitterMoves;
            ++m_splitterDrags;
            m_lastMovedTo = width;
        });
        m_dayWidth = dayColumn()->width();
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(defaultMessageHandler);
        m_forms.reset();
        QDesktopServices::unsetUrlHandler(u"http"_s);
        QDesktopServices::unsetUrlHandler(u"https"_s);
    }

    void randomActions()
    {
        std::printf("random input: seed %u, %lld actions (RANDOM_SEED, RANDOM_EVENTS)\n", m_seed, m_actions);
        QVERIFY2(violation().isEmpty(), qPrintable(violation()));

        // Every action starts from the program's event loop; if none has for a while, the program
        // no longer answers.
        qint64 seen = -1;
        QElapsedTimer quiet;
        quiet.start();
        QTimer watchdog;
        watchdog.callOnTimeout(this, [&] {
            if (m_step != seen) {
                seen = m_step;
                quiet.restart();
            } else if (quiet.elapsed() > 20000) {
                QStringList shown;
                const QList<QWidget *> windows = QApplication::topLevelWidgets();
                for (QWidget *window : windows) {
                    if (window->isVisible())
                        shown << QString::fromLatin1(window->metaObject()->className());
                }
                std::fflush(stdout);
                std::fprintf(
                    stderr,
                    "FAIL: random input, seed %u: no answer for 20 s after action %lld (windows shown: %s; "
                    "modal: %s; popup: %s)\n",
                    m_seed, m_step, qPrintable(shown.join(u", "_s)),
                    QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className()
                                                      : "none",
                    QApplication::activePopupWidget() ? QApplication::activePopupWidget()->metaObject()->className()
                                                      : "none");
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
        watchdog.start(500);

        QElapsedTimer clock;
        clock.start();
        scheduleNext();
        m_loop.exec();
        watchdog.stop();
        qApp->removeEventFilter(this);

        std::printf("random input: %lld actions, %lld input events in %.1f s; %d showings of the About dialog, "
                    "%d presses on the splitter, %d splitter moves, %lld web address hand-offs; the window manager "
                    "took at most %lld ms to put the dialog in its place\n",
                    m_step, m_events, double(clock.elapsed()) / 1000.0, m_dialogShowings, m_splitterPresses,
                    m_splitterDrags, qint64(m_browser.opened.size()), m_longestPlacement);
        QVERIFY2(
            m_failure.isEmpty(),
            qPrintable(
                u"seed %1, %2 — replay with RANDOM_SEED=%1 RANDOM_EVENTS=%3"_s.arg(m_seed).arg(m_failure).arg(m_step)));
        QVERIFY2(m_step == m_actions, "the run stopped early");
        // The run reached the dialog and the splitter, or it proved little.
        if (m_actions >= 1000) {
            QVERIFY(m_dialogShowings > 0);
            QVERIFY(m_splitterDrags > 0);
            QVERIFY(!m_browser.opened.isEmpty());
        }
    }

private:
    const quint32 m_seed;
    const qint64 m_actions;
    QRandomGenerator m_random;
    const bool m_trace;
    std::unique_ptr<Forms> m_forms;
    lunartest::BrowserProbe m_browser;
    QEventLoop m_loop;
    static constexpr int StallMs = 300;
    QTimer m_stall;
    QDeadlineTimer m_waitingUntil; // end of a bounded wait of the test's own; expired when none

    qint64 m_step = 0;
    qint64 m_events = 0;
    bool m_pending = false;
    int m_depth = 0; // actions under way: more than 0 while one waits in a menu's event loop
    bool m_done = false;
    QString m_failure;

    bool m_everSelected = false;
    int m_dayWidth = 0;
    int m_splitterMoves = 0;
    int m_lastMovedTo = 0;
    int m_splitterDrags = 0;
    int m_splitterPresses = 0;
    int m_dialogShowings = 0;
    QPoint m_dialogPlace;
    xcb_atom_t m_frameExtentsAtom = XCB_NONE;
    qint64 m_longestPlacement = 0;
};

LUNAR_TEST_MAIN(RandomInput)

#include "quality_random_input.moc"
