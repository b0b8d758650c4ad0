#include "kit/form.h"

#include <QEvent>
#include <QLayout>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kit {

namespace {

void applyPixelFont(QWidget *widget)
{
    const QVariant size = widget->property("fontPixelSize");
    if (!size.isValid())
        return;
    QFont font = widget->font();
    font.setPixelSize(size.toInt());
    widget->setFont(font);
}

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

// Sizes its window by the window's layout; see sizeByLayout().
class LayoutSize : public QObject
{
public:
    explicit LayoutSize(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            // The window hears of a new font before its components take it.
            QMetaObject::invokeMethod(this, &LayoutSize::fit, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Resize) {
            const QSize acceptable = QLayout::closestAcceptableSize(m_window, m_window->size());
            if (acceptable != m_window->size())
                m_window->resize(acceptable);
        }
        return false;
    }

private:
    void fit()
    {
        // The window's minimum size, which the layout sets, follows the components' current fonts.
        QLayout *layout = m_window->layout();
        if (layout) {
            layout->invalidate();
            layout->activate();
        }
        int width = m_window->sizeHint().width();
        if (const QScreen *screen = m_window->screen()) {
            const int frame = m_window->frameGeometry().width() - m_window->width();
            width = std::min(width, screen->availableGeometry().width() - frame);
        }
        const int height = m_window->hasHeightForWidth() ? m_window->heightForWidth(width) : m_window->sizeHint().height();
        m_window->resize(QLayout::closestAcceptableSize(m_window, QSize(width, height)));
        // A hidden window's layout places its components only at the showing; done now, so that
        // they are where they will be shown from the start.
        if (layout) {
            layout->invalidate();
            layout->activate();
        }
    }

    QWidget *m_window;
};

// See keepWithParent().
class KeptWithParent : public QObject
{
public:
    KeptWithParent(QWidget *dialog, QWidget *parent)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_parent(parent)
    {
        dialog->installEventFilter(this);
        parent->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog) {
            if (event->type() == QEvent::WindowStateChange && m_dialog->isMinimized() && m_parent
                && !m_parent->isMinimized())
                m_parent->showMinimized();
        } else if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::WindowActivate
                   || event->type() == QEvent::Show) {
            if (!m_parent->isMinimized() && m_dialog->isVisible() && m_dialog->isMinimized())
                QMetaObject::invokeMethod(this, &KeptWithParent::restoreDialog, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void restoreDialog()
    {
        if (!m_dialog->isVisible() || !m_dialog->isMinimized())
            return;
        m_dialog->setWindowState(m_dialog->windowState() & ~Qt::WindowMinimized);
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
    }

    QWidget *m_dialog;
    QPointer<QWidget> m_parent;
};

} // namespace

void keepWithParent(QWidget *dialog)
{
    if (QWidget *parent = dialog->parentWidget())
        new KeptWithParent(dialog, parent->window());
}

QPoint centredOn(const QWidget *owner, QSize size)
{
    return {owner->x() + (owner->width() - size.width()) / 2, owner->y() + (owner->height() - size.height()) / 2};
}

void sizeByLayout(QWidget *window)
{
    new LayoutSize(window);
}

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
        FirstExposure::watch(window, handle);
    else
        moveOnScreen(window, window->pos());
}

void applyDesignedSettings(QWidget *form)
{
    applyPixelFont(form);
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *child : children)
        applyPixelFont(child);

    const QVariant position = form->property("designedPosition");
    if (position.isValid())
        form->move(position.toPoint());
}

} // namespace kit
