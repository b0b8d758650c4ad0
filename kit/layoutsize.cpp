// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// An event filter on the window. Qt tells a window of a new font before its components take it,
// so the designed sizes grow, and the window is fitted, later, from the event loop.

#include "kit/layoutsize.h"

#include "kit/desktoptext.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kit {

namespace {

// Sizes its window by the window's layout; see sizeByLayout().
class LayoutSize : public QObject
{
public:
    LayoutSize(QWidget *window, DesignedSizes &sizes)
        : QObject(window)
        , m_window(window)
        , m_sizes(&sizes)
    {
        window->installEventFilter(this);
        connect(&sizes, &DesignedSizes::grown, this, &LayoutSize::fit);
        fit();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            // The window hears of a new font before its components take it.
            QMetaObject::invokeMethod(m_sizes, &DesignedSizes::grow, Qt::QueuedConnection);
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
        // The window's minimum size, which the layout sets, follows the components' grown sizes.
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
        const int height =
            m_window->hasHeightForWidth() ? m_window->heightForWidth(width) : m_window->sizeHint().height();
        m_window->resize(QLayout::closestAcceptableSize(m_window, QSize(width, height)));
        // A hidden window's layout places its components only at the showing; done now, so that
        // they are where they will be shown from the start.
        if (layout) {
            layout->invalidate();
            layout->activate();
        }
    }

    QWidget *m_window;
    // The window's own, as this is: the two go together.
    DesignedSizes *m_sizes;
};

} // namespace

void sizeByLayout(QWidget *window, DesignedSizes &sizes)
{
    new LayoutSize(window, sizes);
}

} // namespace kit
