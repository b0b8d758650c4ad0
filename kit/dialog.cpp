#include "kit/dialog.h"

#include "kit/application.h"
#include "kit/form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace kit {

Dialog::Dialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
}

void Dialog::setModalResult(int result)
{
    m_modalResult = result;
    if (result != None && m_loop)
        m_loop->quit();
}

QPoint Dialog::centredPosition(const QWidget *owner, QSize dialogSize)
{
    return {owner->x() + (owner->width() - dialogSize.width()) / 2,
            owner->y() + (owner->height() - dialogSize.height()) / 2};
}

int Dialog::showModal()
{
    if (m_loop)
        return None;
    m_modalResult = None;

    const QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    const auto *app = Application::instance();
    if (QWidget *owner = app ? app->mainForm() : nullptr; owner && owner != this)
        move(centredPosition(owner, size()));

    // Application modality keeps the other windows from taking any input while the dialog is up
    // and leaves their looks alone; a disabled window would be drawn greyed. It also makes window
    // managers keep the dialog above them.
    setWindowModality(Qt::ApplicationModal);
    show();
    keepOnScreen(this);
    raise();
    activateWindow();
    focusFirstTabStop();

    QEventLoop loop;
    m_loop = &loop;
    // QCoreApplication::exit() ends every running event loop, this one included: the showing
    // then ends as if the dialog had been closed.
    if (m_modalResult == None)
        loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    if (m_modalResult == None)
        m_modalResult = Cancel;

    hide();
    setWindowModality(Qt::NonModal);
    if (previouslyActive && previouslyActive != this && previouslyActive->isVisible())
        previouslyActive->activateWindow();
    return m_modalResult;
}

void Dialog::focusFirstTabStop()
{
    for (QWidget *widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (widget->window() == this && widget->isVisibleTo(this) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Dialog::closeEvent(QCloseEvent *event)
{
    // The title-bar button, the window menu and Alt+F4 all close the dialog like its own button.
    setModalResult(Cancel);
    event->accept();
}

void Dialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape and press a default button on Enter; neither exists here.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kit
