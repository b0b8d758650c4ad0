// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "kit/splitter.h"

#include "kit/contrast.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>

namespace kit {

Splitter::Splitter(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
    auto *f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    f8->setContext(Qt::WindowShortcut);
    connect(f8, &QShortcut::activated, this, &Splitter::toggleFocus);
}

int Splitter::ruledWidth(int requested, int available)
{
    const int widest = available - SnapLimit;
    const int width = std::min(requested, widest);
    return width < SnapLimit ? CollapsedWidth : width;
}

int Splitter::movedWidth(int width, int requested, int available)
{
    // Never the other way, where a narrowed window has left the column wider than the rule allows.
    if (requested < width)
        return std::min(width, ruledWidth(requested, available));
    // A snapped column opens at the narrowest width it can keep: a smaller step would snap back.
    if (requested > width)
        return std::max(width, ruledWidth(std::max(requested, SnapLimit), available));
    return width;
}

std::optional<int> Splitter::keyedWidth(int width, QKeyCombination key, int available)
{
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    if (modifiers & ~Qt::ControlModifier)
        return std::nullopt;
    const int step = modifiers ? FineStep : Step;
    switch (key.key()) {
    case Qt::Key_Left:
        return movedWidth(width, width - step, available);
    case Qt::Key_Right:
        return movedWidth(width, width + step, available);
    case Qt::Key_Home:
        return CollapsedWidth;
    case Qt::Key_End:
        return ruledWidth(available, available);
    default:
        return std::nullopt;
    }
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

int Splitter::columnWidth() const
{
    const QWidget *column = resizedColumn();
    return column ? column->width() : 0;
}

int Splitter::widestColumn() const
{
    return std::max(ruledWidth(available(), available()), columnWidth());
}

int Splitter::designedColumnWidth() const
{
    const QWidget *column = resizedColumn();
    if (!column)
        return 0;
    return column->minimumWidth() == m_givenWidth ? m_designedWidth : column->minimumWidth();
}

void Splitter::setColumnWidth(int requested)
{
    resizeColumn(movedWidth(columnWidth(), requested, available()));
}

int Splitter::available() const
{
    return parentWidget() ? parentWidget()->contentsRect().width() - width() : 0;
}

void Splitter::resizeColumn(int width)
{
    QWidget *column = resizedColumn();
    if (!column || width == column->width())
        return;
    m_designedWidth = designedColumnWidth();
    m_givenWidth = width;
    column->setFixedWidth(width);
    // Lay out now, so the columns follow the mouse or the key at once.
    parentWidget()->layout()->activate();
    QAccessibleValueChangeEvent changed(this, width);
    QAccessible::updateAccessibility(&changed);
    Q_EMIT moved(width);
}

void Splitter::toggleFocus()
{
    if (hasFocus()) {
        giveFocusBack();
        return;
    }
    if (!resizedColumn() || !isVisible() || !isEnabled())
        return;
    m_focusBefore = window()->focusWidget();
    m_widthBefore = columnWidth();
    setFocus(Qt::ShortcutFocusReason);
}

void Splitter::giveFocusBack()
{
    QWidget *before = m_focusBefore;
    m_focusBefore = nullptr;
    if (before && before->isVisible() && before->isEnabled())
        before->setFocus(Qt::ShortcutFocusReason);
    else
        clearFocus();
}

void Splitter::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        giveFocusBack();
        return;
    case Qt::Key_Escape:
        // As the rule allows it in the window as it is now, which may have been narrowed since F8.
        if (m_widthBefore)
            resizeColumn(ruledWidth(*m_widthBefore, available()));
        giveFocusBack();
        return;
    default:
        break;
    }
    if (const std::optional<int> width = keyedWidth(columnWidth(), event->keyCombination(), available())) {
        resizeColumn(*width);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Splitter::focusNextPrevChild(bool next)
{
    if (!hasFocus())
        return QWidget::focusNextPrevChild(next);
    // As in GTK's panes, Tab is Enter and then Tab from the control that had the focus: the bar
    // leaves the window's Tab order as it was.
    const QPointer<QWidget> before = m_focusBefore;
    giveFocusBack();
    if (before && before->hasFocus()) {
        QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                      next ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(before, &tab);
    }
    return true;
}

void Splitter::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void Splitter::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Another window or a menu took the keyboard for a while; anything else ends the move, and
    // the bar stays where it is.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        m_focusBefore = nullptr;
        m_widthBefore.reset();
    }
    update();
}

void Splitter::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    // The whole bar in the desktop's selection colour, at the contrast a control's focus needs
    // against the window (WCAG's 3:1).
    const QColor face = palette().color(backgroundRole());
    QPainter(this).fillRect(rect(), readableColour(palette().color(QPalette::Highlight), face, 3.0));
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
    if (!m_dragging || !(event->buttons() & Qt::LeftButton) || !resizedColumn())
        return;
    const int requested = m_pressWidth + qRound(event->globalPosition().x()) - m_pressX;
    resizeColumn(ruledWidth(requested, available()));
}

void Splitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

QSize SplitterLayout::minimumSize() const
{
    QSize size = QHBoxLayout::minimumSize();
    if (const Splitter *bar = splitter()) {
        if (const QWidget *column = bar->resizedColumn())
            size.rwidth() -= std::max(0, column->minimumWidth() - bar->designedColumnWidth());
    }
    return size;
}

void SplitterLayout::setGeometry(const QRect &rect)
{
    QRect row = rect;
    row.setWidth(std::max(rect.width(), QHBoxLayout::minimumSize().width()));
    QHBoxLayout::setGeometry(row);
}

const Splitter *SplitterLayout::splitter() const
{
    for (int i = 0; i < count(); ++i) {
        if (const auto *bar = qobject_cast<const Splitter *>(itemAt(i)->widget()))
            return bar;
    }
    return nullptr;
}

} // namespace kit
