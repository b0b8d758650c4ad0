#include "kit/form.h"

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kit {

namespace {

void applyWidgetSettings(QWidget *widget)
{
    if (widget->property("autoSize").toBool())
        widget->adjustSize();
}

void applyPixelFont(QWidget *widget)
{
    const QVariant size = widget->property("fontPixelSize");
    if (!size.isValid())
        return;
    QFont font = widget->font();
    font.setPixelSize(size.toInt());
    widget->setFont(font);
}

void moveOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || !window->isVisible())
        return;
    const QRect frame = window->frameGeometry();
    const QPoint target = positionWithin(frame, screen->availableGeometry());
    if (target != frame.topLeft())
        window->move(target);
}

// Checks the window's place again at its first exposure, when its frame is known.
class FirstExposure : public QObject
{
public:
    FirstExposure(QWidget *widget, QWindow *window)
        : QObject(window)
        , m_widget(widget)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            if (m_widget)
                moveOnScreen(m_widget);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

} // namespace

QPoint positionWithin(const QRect &frame, const QRect &available)
{
    const int x = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return {x, y};
}

void keepOnScreen(QWidget *window)
{
    // Before its first exposure the window's frame is not known yet, and moving it then races
    // with the window manager's own placement of the frame.
    if (QWindow *handle = window->windowHandle(); handle && !handle->isExposed())
        new FirstExposure(window, handle);
    else
        moveOnScreen(window);
}

void applyDesignedSettings(QWidget *form)
{
    applyPixelFont(form);
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *child : children)
        applyPixelFont(child);
    // Sizes depend on fonts, so they come second.
    for (QWidget *child : children)
        applyWidgetSettings(child);

    const QVariant position = form->property("designedPosition");
    if (position.isValid())
        form->move(position.toPoint());
}

} // namespace kit
