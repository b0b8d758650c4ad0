#pragma once

class QWidget;

namespace kit {

// Applies the layout settings that Qt Designer's property sheet cannot express. A .ui file gives
// them as dynamic properties:
//  - "fontPixelSize" (int) on any widget: its font's character height in pixels;
//  - "autoSize" (bool) on a widget placed without a layout: it sizes itself to its content;
//  - "designedPosition" (QPoint) on a window: where its frame's top-left corner first appears.
void applyDesignedSettings(QWidget *form);

} // namespace kit
