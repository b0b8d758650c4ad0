// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The roles a screen reader hears. Qt gives a widget the role of its class: a plain frame reads as
// a frame, which screen readers take for a window of its own; a label holding a link as a label,
// which can only be focused; a widget of the program's own, as the column bar is, and a plain
// top-level window as a bare client area, the bar with no value. Here each gets the role its
// looks and its use call for. And Qt tells assistive technology of a window's activation only as
// it happens: a window that became active while Qt was still connecting to the accessibility bus
// (the calendar at its start, on a busy machine) was never announced, and a screen reader took the
// program for one without a window.

#pragma once

class QObject;

namespace kit {

// Gives the program's widgets the roles a screen reader expects: a bevelled panel reads as a
// group, a label holding a link as a link, the bar between two columns as a split pane with the
// width it sets as its value, and a plain top-level window as a window rather than a bare client
// area.
void installAccessibleRoles();

// Once assistive technology is connected over AT-SPI, announces the window that was already active
// by then, as Qt announces a window that becomes active; the object, owned by 'parent', does so
// for as long as it lives. (On Windows a UI Automation client asks for the focus itself.)
void announceActiveWindowOnConnection(QObject *parent);

} // namespace kit
