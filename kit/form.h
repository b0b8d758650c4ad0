#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace kit {

// Applies the layout settings that Qt Designer's property sheet cannot express. A .ui file gives
// them as dynamic properties:
//  - "fontPixelSize" (int) on any widget: its font's character height in pixels;
//  - "designedPosition" (QPoint) on a window: where its frame's top-left corner first appears.
void applyDesignedSettings(QWidget *form);

// Moves a shown window the least distance that brings its whole frame into the available area
// of its screen (its top-left corner wins where it cannot fit); a window not exposed yet is
// moved at its first exposure, by which time the window manager has told the size of its frame.
void keepOnScreen(QWidget *window);

// Where a frame of 'frame' geometry must go to lie within 'available'.
QPoint positionWithin(const QRect &frame, const QRect &available);

} // namespace kit
