// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Qt's layouts measure a container by the minimum sizes of what it holds, so the designed sizes
// grow from the innermost component outwards; and a widget's size hint can depend on its current
// minimum (a label's is never below it), so each component is measured at its designed sizes.

#include "kit/desktoptext.h"

#include "kit/components.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLayout>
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
void growDimension(int designedMinimum, int designedMaximum, int needed, bool shrinks, int &minimum, int &maximum)
{
    minimum = designedMinimum;
    maximum = designedMaximum;
    if (designedMinimum == designedMaximum)
        minimum = maximum = std::max(designedMaximum, needed);
    else if (designedMinimum > 0 && !shrinks)
        minimum = std::max(designedMinimum, needed);
}

} // namespace

DesignedSizes::DesignedSizes(QWidget *window)
    : QObject(window)
{
    // declaredComponents() lists every component before those inside it: backwards, after them.
    const QList<QWidget *> components = declaredComponents(window);
    m_components.reserve(std::size_t(components.size()));
    for (auto it = components.crbegin(); it != components.crend(); ++it)
        m_components.push_back({*it, (*it)->minimumSize(), (*it)->maximumSize()});
}

void DesignedSizes::grow()
{
    for (const Designed &designed : m_components) {
        QWidget *widget = designed.component;
        if (!widget)
            continue;
        widget->setMinimumSize(designed.minimum);
        widget->setMaximumSize(designed.maximum);
        QSize needed;
        if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            needed = captionSize(button);
        else if (QLayout *layout = widget->layout())
            needed = layout->totalMinimumSize();
        else
            needed = widget->sizeHint();
        const QSizePolicy policy = widget->sizePolicy();
        QSize minimum, maximum;
        growDimension(designed.minimum.width(), designed.maximum.width(), needed.width(),
                      policy.horizontalPolicy() & QSizePolicy::ShrinkFlag, minimum.rwidth(), maximum.rwidth());
        growDimension(designed.minimum.height(), designed.maximum.height(), needed.height(),
                      policy.verticalPolicy() & QSizePolicy::ShrinkFlag, minimum.rheight(), maximum.rheight());
        widget->setMinimumSize(minimum);
        widget->setMaximumSize(maximum);
    }
    Q_EMIT grown();
}

DesignedSizes &followDesktopText(QWidget *window)
{
    applyPixelFont(window);
    const QList<QWidget *> components = declaredComponents(window);
    for (QWidget *component : components)
        applyPixelFont(component);
    auto *sizes = new DesignedSizes(window);
    sizes->grow();
    return *sizes;
}

} // namespace kit
