// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "kit/splitter.h"

#include <QBoxLayout>
#include <QMouseEvent>

#include <algorithm>

namespace kit {

Splitter::Splitter(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
}

int Splitter::ruledWidth(int requested, int available)
{
    const int widest = available - SnapLimit;
    const int width = std::min(requested, widest);
    return width < SnapLimit ? CollapsedWidth : width;
}

QWidget *Splitter::resizedColumn() const
{
    // The column before the bar in its parent's layout.
    auto *box = qobject_cast<QBoxLayout *>(parentWidget() ? parentWidget()->layout() : nullptr);
    if (!box)
        return nullptr;
    for (int i = box->indexOf(this) - 1; i >= 0; --i) {
        if (QWidget *widget = box->itemAt(i)->widget())
            return widget;
    }
    return nullptr;
}

void Splitter::mousePressEvent(QMouseEvent *event)
{
    QWidget *column = resizedColumn();
    if (event->button() != Qt::LeftButton || !column) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_pressX = qRound(event->globalPosition().x());
    m_pressWidth = column->width();
    event->accept();
}

void Splitter::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *column = resizedColumn();
    if (!m_dragging || !(event->buttons() & Qt::LeftButton) || !column)
        return;
    const int available = parentWidget()->contentsRect().width() - width();
    const int requested = m_pressWidth + qRound(event->globalPosition().x()) - m_pressX;
    const int newWidth = ruledWidth(requested, available);
    if (newWidth == column->width())
        return;
    column->setFixedWidth(newWidth);
    // Lay out now, so the columns follow the mouse with this very movement.
    parentWidget()->layout()->activate();
    Q_EMIT moved(newWidth);
}

void Splitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

} // namespace kit
