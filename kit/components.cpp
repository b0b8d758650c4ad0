// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The walk over a window's widget tree is this file's own, depth first through
// QObject::children(), so that the order of the components is one that the code sets and can
// promise.

#include "kit/components.h"

#include <QWidget>

namespace kit {

namespace {

bool declared(const QWidget *widget)
{
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(u"qt_");
}

void collect(const QWidget *parent, QList<QWidget *> &components)
{
    for (QObject *child : parent->children()) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        // A window that belongs to this one (a dialog) has components of its own.
        if (widget->isWindow())
            continue;
        if (declared(widget))
            components.append(widget);
        // Inside Qt's own parts too: a scroll area's contents lie in its "qt_scrollarea_viewport".
        collect(widget, components);
    }
}

} // namespace

QList<QWidget *> declaredComponents(const QWidget *window)
{
    QList<QWidget *> components;
    collect(window, components);
    return components;
}

} // namespace kit
