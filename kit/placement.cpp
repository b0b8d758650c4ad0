// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// A window's frame is known only once the window manager has framed it, at its first exposure, so
// a window is kept on the screen then; and X11 reports passing positions around that time, so the
// place asked for is remembered rather than read back.

#include "kit/placement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kit {

namespace {

// 'requested' is where the window was asked to go: around its first exposure the window system
// may still report a passing position (X11 reports the frame at the screen's corner while the
// window manager reparents it), so only the frame's size is taken from the window.
void moveOnScreen(QWidget *window, QPoint requested)
{
    const QScreen *screen = window->screen();
    if (!screen || !window->isVisible())
        return;
    const QRect frame(requested, window->frameGeometry().size());
    const QPoint target = positionWithin(frame, screen->availableGeometry());
    if (target != requested)
        window->move(target);
}

// Checks the window's place again at its first exposure, when the size of its frame is known.
class FirstExposure : public QObject
{
public:
    FirstExposure(QWidget *widget, QWindow *window)
        : QObject(window)
        , m_widget(widget)
        , m_requested(widget->pos())
    {
        setObjectName(QStringLiteral("kit-first-exposure"));
        window->installEventFilter(this);
    }

    // A window shown again before it was ever exposed keeps one check, for its latest request.
    static void watch(QWidget *widget, QWindow *window)
    {
        if (auto *pending = static_cast<FirstExposure *>(
                window->findChild<QObject *>(QStringLiteral("kit-first-exposure"), Qt::FindDirectChildrenOnly)))
            pending->m_requested = widget->pos();
        else
            new FirstExposure(widget, window);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            if (m_widget)
                moveOnScreen(m_widget, m_requested);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    QPoint m_requested;
};

} // namespace

void placeAsDesigned(QWidget *window)
{
    const QVariant position = window->property("designedPosition");
    if (position.isValid())
        window->move(position.toPoint());
}

QPoint centredOn(const QWidget *owner, QSize size)
{
    return {owner->x() + (owner->width() - size.width()) / 2, owner->y() + (owner->height() - size.height()) / 2};
}

void keepOnScreen(QWidget *window)
{
    // Before its first exposure the window's frame is not known yet, and moving it then races
    // with the window manager's own placement of the frame.
    if (QWindow *handle = window->windowHandle(); handle && !handle->isExposed())
        FirstExposure::watch(window, handle);
    else
        moveOnScreen(window, window->pos());
}

QPoint positionWithin(const QRect &frame, const QRect &available)
{
    const int x = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return {x, y};
}

} // namespace kit
