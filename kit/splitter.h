// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QHBoxLayout>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kit {

// A bar between two columns of a horizontal layout. Dragging it with the left button resizes the
// column before it live; the column after it takes the rest of the width.
//
// A drag never leaves the column after the bar narrower than SnapLimit pixels, and a column
// dragged under SnapLimit pixels snaps to a single pixel instead of stopping there. (QSplitter
// would collapse it to 0 px and hide it, which is not the behaviour wanted here.)
//
// The keyboard moves it as GTK's panes do, under the same rule (QSplitter has no keys at all): F8
// anywhere in its window brings the keyboard focus to the bar, which then shows it; Left and Right
// move it Step pixels, with Ctrl FineStep; Home and End go to the narrowest and the widest column.
// Enter (and Tab, and F8 again) keeps the new place, Escape puts the bar back where it was at F8,
// and each gives the focus back to the control that had it. The bar takes no focus otherwise:
// neither Tab nor a click stops on it.
//
// In its parent's SplitterLayout, the column keeps the width the bar gave it when the window is
// resized, however narrow the window is made.
class Splitter : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SnapLimit = 30;
    static constexpr int CollapsedWidth = 1;
    static constexpr int Step = 10;
    static constexpr int FineStep = 1;

    explicit Splitter(QWidget *parent = nullptr);

    // The width the column before the bar takes when the bar is dragged to make it 'requested'
    // pixels wide, in a parent whose columns share 'available' pixels besides the bar.
    static int ruledWidth(int requested, int available);

    // The width a move of the bar from a column 'width' pixels wide towards 'requested' pixels
    // gives it under that rule: one that never goes the other way, and in which a column snapped
    // to one pixel opens at SnapLimit.
    static int movedWidth(int width, int requested, int available);

    // The width a key pressed on the bar gives the column before it, 'width' pixels wide now, in a
    // parent whose columns share 'available' pixels besides the bar; nothing for a key that does
    // not move the bar.
    static std::optional<int> keyedWidth(int width, QKeyCombination key, int available);

    QWidget *resizedColumn() const;

    // The resized column's width, and the narrowest and widest the rule lets it have now (or
    // keep, in a window narrowed since it was given its width).
    int columnWidth() const;
    static int narrowestColumn() { return CollapsedWidth; }
    int widestColumn() const;

    // The resized column's width as its layout file and the desktop's text make it: the width it
    // is fixed at now, unless the bar fixed that, in which case the width it had before.
    int designedColumnWidth() const;

    // Moves the bar towards a column 'requested' pixels wide (movedWidth), as assistive
    // technology asks.
    void setColumnWidth(int requested);

Q_SIGNALS:
    // The user gave the resized column a new width: by a drag, a key or assistive technology.
    void moved(int columnWidth);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // F8: the focus to the bar, or back from it.
    void toggleFocus();
    // Ends a move from the keyboard: the focus goes back to the control that had it at F8.
    void giveFocusBack();
    int available() const;
    void resizeColumn(int width);

    // The width the bar last fixed the column at, and the one it had before.
    int m_givenWidth = -1;
    int m_designedWidth = 0;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressWidth = 0;
    // Where the focus was, and the column's width, when F8 brought the focus to the bar.
    QPointer<QWidget> m_focusBefore;
    std::optional<int> m_widthBefore;
};

// The layout of a Splitter's parent: the columns in a row, the bar between them. A QHBoxLayout
// makes the widths it cannot change the window's minimum width, and squeezes them in a window
// narrower still; so a column widened with the bar would keep the window from narrowing. Here the
// window's minimum counts the bar's column at its designed width at most, the column keeps its
// width whatever the window's, the columns after the bar give up theirs down to their minimums,
// and where the window is narrower than the row is then, the row goes on past the window's edge,
// which cuts it off.
class SplitterLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    using QHBoxLayout::QHBoxLayout;

    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    const Splitter *splitter() const;
};

} // namespace kit
