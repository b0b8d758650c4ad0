// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Text that follows the desktop's text size, and the designed sizes that grow with it. Qt gives
// the windows the desktop's font, but two things that a layout file designs for 12-pixel desktop
// text do not follow it: a character height given in pixels, which stays as it is at any size of
// the desktop's text, and a size that the layout file fixes or sets as a minimum, which Qt's
// layouts let stand below what the text needs (a button cuts its caption, a window can be dragged
// small enough to cut its texts).

#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

#include <vector>

class QWidget;

namespace kit {

// The sizes that a window's layout file fixes or sets as minimums for its components, kept as
// designed and grown to what the components hold: a button its caption, a container what its
// layout needs, anything else its size hint. A fixed size grows to what is needed, a minimum only
// where it keeps its component from shrinking below it; either stays as designed where that is
// enough. Each growth starts from the sizes designed, so that the sizes follow the text both ways.
class DesignedSizes : public QObject
{
    Q_OBJECT

public:
    // Takes the sizes that the components of 'window' (declaredComponents()) have now as the ones
    // designed. Owned by the window.
    explicit DesignedSizes(QWidget *window);

    // Grows the sizes for the components' current fonts, then emits grown().
    void grow();

Q_SIGNALS:
    void grown();

private:
    struct Designed
    {
        QPointer<QWidget> component;
        QSize minimum;
        QSize maximum;
    };
    // Every component after those inside it, so that a container is measured once its contents
    // have grown.
    std::vector<Designed> m_components;
};

// Makes the text of 'window' follow the desktop's text size, as it is now: a character height that
// the layout file gives as "fontPixelSize" (an int, on the window or any of its components),
// designed for 12-pixel desktop text, grows in proportion to larger desktop text and never
// shrinks; then the designed sizes grow once for the fonts. Returns them, for sizeByLayout() to
// grow again when the window's font changes.
DesignedSizes &followDesktopText(QWidget *window);

} // namespace kit
