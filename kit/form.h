// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

class QWidget;

namespace kit {

// Makes the layout follow the desktop's text size, read at start-up. A .ui file gives a widget's
// font's character height in pixels as the dynamic property "fontPixelSize" (int), as designed for
// 12-pixel desktop text; it grows in proportion to larger desktop text, and never shrinks. A size
// the .ui file fixes or sets as a minimum grows where the desktop's larger text needs it to: a
// button's to show its caption whole, a container's to hold its layout, a label's to hold its text.
void applyDesignedSettings(QWidget *form);

// Gives a window the size its layout asks for: its preferred width, no wider than the screen's
// available area, and the height the layout needs at that width; again whenever the window's font
// changes. Whatever size it is given later, by the user dragging its frame or by the window
// system, it is kept tall enough for what its layout needs at that width: Qt itself holds a window
// to its layout's height-for-width only on Windows.
void sizeByLayout(QWidget *window);

} // namespace kit
