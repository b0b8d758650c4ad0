// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// A list that tells its window of every choice the user makes, and of nothing else. QListWidget
// has no signal for that: itemClicked() comes for the mouse alone, never for a key, and
// currentRowChanged() also for changes the program makes, and for the first row, which Qt makes
// current, and draws as chosen, when the list first takes the focus without one.

#pragma once

#include <QListWidget>

namespace kit {

// A single-selection list of plain text rows that raises one click() for every choice the user
// makes: a new row chosen with the mouse or the keyboard, and also a mouse click that leaves
// the selection as it was. The selection only ever changes through the user.
class ListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit ListBox(QWidget *parent = nullptr);

    // The selected row, or -1 while no row is selected.
    int itemIndex() const;

Q_SIGNALS:
    void click();

protected:
    void focusInEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    bool m_pressed = false;
    bool m_changedSincePress = false;
};

} // namespace kit
