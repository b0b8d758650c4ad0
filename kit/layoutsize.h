// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// A window sized by its layout. Qt leaves a window at the size its layout file gives it, grown
// only as far as its layout's minimum size: not to the width the layout prefers, nor, except on
// Windows, to the height the layout needs at the window's width; and it does not fit the window
// again when the window's font changes.

#pragma once

class QWidget;

namespace kit {

class DesignedSizes;

// Gives a window the size its layout asks for: its preferred width, no wider than the screen's
// available area, and the height the layout needs at that width; again whenever the window's font
// changes, once its components have taken the font and 'sizes', the window's designed sizes, have
// grown for it. Whatever size it is given later, by the user dragging its frame or by the window
// system, it is kept tall enough for what its layout needs at that width.
void sizeByLayout(QWidget *window, DesignedSizes &sizes);

} // namespace kit
