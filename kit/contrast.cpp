// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "kit/contrast.h"

#include <cmath>

namespace kit {

namespace {

// Undoes the sRGB transfer curve for a channel from 0 to 1, since luminance adds up in linear
// light only.
qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

qreal contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black gives
    // 0.05 below the line, never zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableColour(const QColor &wanted, const QColor &background, qreal minimum)
{
    if (contrastRatio(wanted, background) >= minimum)
        return wanted;
    // Below this luminance white stands out more than black does.
    const QColor towards = luminance(background) < 0.179 ? QColor(Qt::white) : QColor(Qt::black);
    const QColor from = wanted.toRgb();
    // Pure blue on black has a ratio of about 2.4; step 94 makes it (94, 94, 255), the first to
    // pass 4.5.
    for (int step = 1; step <= 255; ++step) {
        const auto mix = [step](int a, int b) { return a + qRound((b - a) * step / 255.0); };
        const QColor colour(mix(from.red(), towards.red()), mix(from.green(), towards.green()),
                            mix(from.blue(), towards.blue()));
        if (contrastRatio(colour, background) >= minimum)
            return colour;
    }
    // Reached only when even full white or black, tried at step 255, falls short of 'minimum'.
    return towards;
}

} // namespace kit
