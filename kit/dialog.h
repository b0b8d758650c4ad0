#pragma once

#include <QDialog>

class QEventLoop;

namespace kit {

// A dialog shown modally the way the program's windows expect: the other windows take no input
// while it is up, it is centred on the main window at every showing, and it ends with a modal
// result. No button is a default or cancel button, so Enter and Escape close nothing; closing the
// window by any means ends the showing with ModalResult::Cancel.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    enum ModalResult { None = 0, Ok = 1, Cancel = 2 };

    explicit Dialog(QWidget *parent = nullptr);

    int modalResult() const { return m_modalResult; }
    void setModalResult(int result);

    // Shows the dialog and returns its modal result once it is closed.
    int showModal();

    // Where the dialog goes when centred on 'owner': the owner's frame position plus half the
    // difference of the two client sizes, with integer division.
    static QPoint centredPosition(const QWidget *owner, QSize dialogSize);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void focusFirstTabStop();

    int m_modalResult = None;
    QEventLoop *m_loop = nullptr;
};

} // namespace kit
