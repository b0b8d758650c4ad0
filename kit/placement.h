// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Where a window appears: at the place its layout file designs, centred on the window it belongs
// to, and on the screen. uic sets a top-level form's size from the layout file but not its
// position. Qt centres a dialog on its parent by a rule of its own, and keeps it on the screen,
// only while the program never moves it; any other window whose place reaches past the screen's
// edge (the designed place, with larger text or a scaled screen) is left there.

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kit {

// Moves a window to where the layout file's "designedPosition" (a QPoint on the window) puts its
// frame's top-left corner; a window without one stays where it is.
void placeAsDesigned(QWidget *window);

// Where a window of client size 'size' goes when centred on 'owner': the owner's frame position
// plus half the difference of the two client sizes, with integer division.
QPoint centredOn(const QWidget *owner, QSize size);

// Moves a shown window the least distance that brings its whole frame into the available area
// of its screen (its top-left corner wins where it cannot fit); a window not exposed yet is
// moved at its first exposure, by which time the window manager has told the size of its frame.
void keepOnScreen(QWidget *window);

// Where a frame of 'frame' geometry must go to lie within 'available'.
QPoint positionWithin(const QRect &frame, const QRect &available);

} // namespace kit
