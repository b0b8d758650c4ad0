// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Event filters on the dialog and on its parent's window, which tell of each other's window state.
// The dialog is brought back from the event loop, once the window system has done restoring the
// parent.

#include "kit/keepwithparent.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kit {

namespace {

// See keepWithParent().
class KeptWithParent : public QObject
{
public:
    KeptWithParent(QWidget *dialog, QWidget *parent)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_parent(parent)
    {
        dialog->installEventFilter(this);
        parent->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog) {
            if (event->type() == QEvent::WindowStateChange && m_dialog->isMinimized() && m_parent
                && !m_parent->isMinimized())
                m_parent->showMinimized();
        } else if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::WindowActivate
                   || event->type() == QEvent::Show) {
            if (!m_parent->isMinimized() && m_dialog->isVisible() && m_dialog->isMinimized())
                QMetaObject::invokeMethod(this, &KeptWithParent::restoreDialog, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void restoreDialog()
    {
        if (!m_dialog->isVisible() || !m_dialog->isMinimized())
            return;
        m_dialog->setWindowState(m_dialog->windowState() & ~Qt::WindowMinimized);
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
    }

    QWidget *m_dialog;
    QPointer<QWidget> m_parent;
};

} // namespace

void keepWithParent(QWidget *dialog)
{
    if (QWidget *parent = dialog->parentWidget())
        new KeptWithParent(dialog, parent->window());
}

} // namespace kit
