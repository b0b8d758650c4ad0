#include "kit/form.h"

#include <QPoint>
#include <QVariant>
#include <QWidget>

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

} // namespace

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
