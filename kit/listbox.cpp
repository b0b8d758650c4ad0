// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "kit/listbox.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace kit {

ListBox::ListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int ListBox::itemIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::focusInEvent(QFocusEvent *event)
{
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    // Item views make the first row current when they get the focus without one, which draws it
    // as chosen. Until the user picks a day, no row may look chosen.
    if (!hadCurrent && currentIndex().isValid() && !selectionModel()->hasSelection())
        selectionModel()->clearCurrentIndex();
}

QModelIndex ListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Without a current row Qt answers every key with the first row. A list box's keyboard caret
    // starts on the first row instead, so keys move from there, and End goes to the last row.
    if (!currentIndex().isValid() && count() > 0) {
        if (action == MoveEnd)
            return model()->index(count() - 1, 0);
        if (action == MovePageDown)
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    }
    return QListWidget::moveCursor(action, modifiers);
}

void ListBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_changedSincePress = false;
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    const bool click = m_pressed && event->button() == Qt::LeftButton && !m_changedSincePress
        && viewport()->rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT this->click();
}

void ListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListWidget::selectionChanged(selected, deselected);
    m_changedSincePress = true;
    Q_EMIT click();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // A day once chosen stays chosen: a click beside the rows, Ctrl+click or Ctrl+Space would
    // otherwise clear the selection.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command & QItemSelectionModel::Deselect)
        command = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

} // namespace kit
