// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "kit/form.h"

#include "kit/components.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The windows were laid out for the text of a desktop whose message font is 12 pixels high
// (Cantarell 9 or DejaVu Sans 9 at 96 dpi).
constexpr int DesignedTextPixels = 12;

// A character height of the layout file, grown in proportion to the desktop's text where that is
// larger than designed; never smaller than designed.
int textPixels(int designed)
{
    const int desktop = QFontInfo(QApplication::font()).pixelSize();
    return std::max(designed, int(std::lround(double(designed) * desktop / DesignedTextPixels)));
}

void applyPixelFont(QWidget *widget)
{
    const QVariant size = widget->property("fontPixelSize");
    if (!size.isValid())
        return;
    QFont font = widget->font();
    font.setPixelSize(textPixels(size.toInt()));
    widget->setFont(font);
}

// What a button needs to show its caption whole: the text and the style's margins and frame
// around it, without the minimum width some styles give every button.
QSize captionSize(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle *style = button->style();
    const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button)
        + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    return button->fontMetrics().size(Qt::TextShowMnemonic, button->text()) + QSize(margins, margins);
}

// One dimension of a designed size: a fixed one grows to what is needed, a minimum that keeps the
// widget from shrinking below it too; either stays as designed where that is enough.
void grow(int designedMinimum, int designedMaximum, int needed, bool shrinks, int &minimum, int &maximum)
{
    minimum = designedMinimum;
    maximum = designedMaximum;
    if (designedMinimum == designedMaximum)
        minimum = maximum = std::max(designedMaximum, needed);
    else if (designedMinimum > 0 && !shrinks)
        minimum = std::max(designedMinimum, needed);
}

// The sizes that the layout file fixes or sets as minimums are the ones designed for 12-pixel text.
// Where the text needs more, they grow to what the widget holds: a button its caption, a container
// what its layout needs, anything else its size hint. (Qt's layouts let an explicit minimum stand
// below what the text needs, so a window could be dragged small enough to cut it.) Innermost first,
// so that a container knows what its contents need; each time from the sizes designed, kept the
// first time, so that they follow the text both ways.
void growDesignedSizes(QWidget *window)
{
    // declaredComponents() lists every component before those inside it: backwards, after them.
    const QList<QWidget *> components = declaredComponents(window);
    for (auto it = components.crbegin(); it != components.crend(); ++it) {
        QWidget *widget = *it;
        if (!widget->property("designedMinimumSize").isValid()) {
            widget->setProperty("designedMinimumSize", widget->minimumSize());
            widget->setProperty("designedMaximumSize", widget->maximumSize());
        }
        const QSize designedMinimum = widget->property("designedMinimumSize").toSize();
        const QSize designedMaximum = widget->property("designedMaximumSize").toSize();
        // Measured at the designed sizes: a label's size hint, for one, is never below its minimum.
        widget->setMinimumSize(designedMinimum);
        widget->setMaximumSize(designedMaximum);
        QSize needed;
        if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            needed = captionSize(button);
        else if (QLayout *layout = widget->layout())
            needed = layout->totalMinimumSize();
        else
            needed = widget->sizeHint();
        const QSizePolicy policy = widget->sizePolicy();
        QSize minimum, maximum;
        grow(designedMinimum.width(), designedMaximum.width(), needed.width(),
             policy.horizontalPolicy() & QSizePolicy::ShrinkFlag, minimum.rwidth(), maximum.rwidth());
        grow(designedMinimum.height(), designedMaximum.height(), needed.height(),
             policy.verticalPolicy() & QSizePolicy::ShrinkFlag, minimum.rheight(), maximum.rheight());
        widget->setMinimumSize(minimum);
        widget->setMaximumSize(maximum);
    }
}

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
        growDesignedSizes(m_window);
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
};

} // namespace

void sizeByLayout(QWidget *window)
{
    new LayoutSize(window);
}

void applyDesignedSettings(QWidget *form)
{
    applyPixelFont(form);
    const QList<QWidget *> components = declaredComponents(form);
    for (QWidget *component : components)
        applyPixelFont(component);
    growDesignedSizes(form);
}

} // namespace kit
