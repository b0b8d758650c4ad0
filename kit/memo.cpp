// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "kit/memo.h"

#include <QEvent>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace kit {

Memo::Memo(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    connect(document(), &QTextDocument::contentsChanged, this, &Memo::textLayoutChanged);
}

QSizeF Memo::textSize(qreal textWidth) const
{
    // The text's own document, laid out by Qt at the width asked about rather than the width
    // the memo happens to have now.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(font());
    copy->setTextWidth(textWidth);
    return copy->size();
}

QSize Memo::chrome() const
{
    const QMargins margins = viewportMargins();
    const int frame = 2 * frameWidth();
    return {frame + margins.left() + margins.right(), frame + margins.top() + margins.bottom()};
}

QSize Memo::sizeHint() const
{
    const int width = int(std::ceil(textSize(-1).width())) + chrome().width();
    return {width, heightForWidth(width)};
}

int Memo::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        m_cachedWidth = width;
        m_cachedHeight = int(std::ceil(textSize(width - chrome().width()).height())) + chrome().height();
    }
    return m_cachedHeight;
}

void Memo::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        textLayoutChanged();
}

void Memo::textLayoutChanged()
{
    m_cachedWidth = -1;
    updateGeometry();
}

} // namespace kit
