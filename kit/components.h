// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Which widgets of a window are the components its layout file declares. Qt's findChildren()
// answers with more than those: the parts Qt builds inside its own widgets (a list's viewport and
// scroll bars) and the widgets of every window that belongs to this one (the calendar's About
// dialog), in an order Qt does not promise. The program, its layout probe and its tests all ask
// here.

#pragma once

#include <QList>

class QWidget;

namespace kit {

// The components that the layout file of 'window' declares: its widgets that have a name, not
// Qt's own parts (nameless, or named "qt_..."), nor anything in a window that belongs to it.
// Every component comes before those inside it, and after its elder siblings with theirs; siblings
// follow the order of QObject::children(), in which the layout file creates them unless one is
// raised or lowered.
QList<QWidget *> declaredComponents(const QWidget *window);

} // namespace kit
