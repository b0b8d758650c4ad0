// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QTextEdit>

namespace kit {

// A multi-line plain text box that asks its layout for the room to show all of its text: its
// size hint is the text's size with no line wrapped, and its height for a width the wrapped
// text's. Qt's text edits have no height-for-width of their own, so a layout would otherwise give
// them a fixed guess and hide what does not fit.
class Memo : public QTextEdit
{
    Q_OBJECT

public:
    explicit Memo(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The text's size when laid out 'textWidth' wide (-1: no line wrapped), document margins included.
    QSizeF textSize(qreal textWidth) const;
    QSize chrome() const;
    void textLayoutChanged();

    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace kit
