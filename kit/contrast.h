// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Colours that read against the window behind them. Qt takes a colour from the palette or the
// layout as it is, whatever the background: the designed blue of the About dialog's address is all
// but invisible on a dark colour scheme, and a scheme's selection colour, in which the column bar
// shows its focus, need not stand out from the window. Qt has no measure of contrast: WCAG 2's is
// here, with the nearest colour that reaches a given ratio.

#pragma once

#include <QColor>

namespace kit {

// The contrast ratio of two colours as WCAG 2 defines it: from 1 (none) to 21 (black on white).
qreal contrastRatio(const QColor &a, const QColor &b);

// 'wanted' itself where it reaches 'minimum' contrast against 'background'; otherwise the colour
// nearest to it, on the way to white on a dark background or to black on a light one, that does.
QColor readableColour(const QColor &wanted, const QColor &background, qreal minimum = 4.5);

} // namespace kit
