// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kit {

// Applies the layout settings that Qt Designer's property sheet cannot express, and makes the
// layout follow the desktop's text size, read at start-up. A .ui file gives them as dynamic
// properties:
//  - "fontPixelSize" (int) on any widget: its font's character height in pixels, as designed for
//    12-pixel desktop text; it grows in proportion to larger desktop text, and never shrinks;
//  - "designedPosition" (QPoint) on a window: where its frame's top-left corner first appears.
// A size the .ui file fixes or sets as a minimum grows where the desktop's larger text needs it
// to: a button's to show its caption whole, a container's to hold its layout, a label's to hold
// its text.
void applyDesignedSettings(QWidget *form);

// Moves a shown window the least distance that brings its whole frame into the available area
// of its screen (its top-left corner wins where it cannot fit); a window not exposed yet is
// moved at its first exposure, by which time the window manager has told the size of its frame.
void keepOnScreen(QWidget *window);

// Where a frame of 'frame' geometry must go to lie within 'available'.
QPoint positionWithin(const QRect &frame, const QRect &available);

// Where a window of client size 'size' goes when centred on 'owner': the owner's frame position
// plus half the difference of the two client sizes, with integer division.
QPoint centredOn(const QWidget *owner, QSize size);

// Gives a window the size its layout asks for: its preferred width, no wider than the screen's
// available area, and the height the layout needs at that width; again whenever the window's font
// changes. Whatever size it is given later, by the user dragging its frame or by the window
// system, it is kept tall enough for what its layout needs at that width: Qt itself holds a window
// to its layout's height-for-width only on Windows.
void sizeByLayout(QWidget *window);

// Keeps a modal dialog and the window it belongs to (its parent) from being parted: the parent
// takes no input while the dialog is up, so a dialog minimised alone would leave a window that
// answers nothing. Minimising the dialog minimises its parent too, and once the parent is back
// (restored or activated, from a task bar or Alt+Tab), so is the dialog, active.
void keepWithParent(QWidget *dialog);

} // namespace kit
