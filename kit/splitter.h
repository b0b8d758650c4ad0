// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QWidget>

namespace kit {

// A bar between two columns of a horizontal layout. Dragging it with the left button resizes the
// column before it live; the column after it takes the rest of the width.
//
// A drag never leaves the column after the bar narrower than SnapLimit pixels, and a column
// dragged under SnapLimit pixels snaps to a single pixel instead of stopping there. (QSplitter
// would collapse it to 0 px and hide it, which is not the behaviour wanted here.)
class Splitter : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SnapLimit = 30;
    static constexpr int CollapsedWidth = 1;

    explicit Splitter(QWidget *parent = nullptr);

    // The width the column before the bar takes when the bar is dragged to make it 'requested'
    // pixels wide, in a parent whose columns share 'available' pixels besides the bar.
    static int ruledWidth(int requested, int available);

    QWidget *resizedColumn() const;

Q_SIGNALS:
    void moved(int columnWidth);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressWidth = 0;
};

} // namespace kit
