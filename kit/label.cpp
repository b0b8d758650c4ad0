/*
 * Turns a left press, and the release that follows it inside the label, into one click().
 */
#include "kit/label.h"

#include <QMouseEvent>

namespace kit {

Label::Label(QWidget *parent)
    : QLabel(parent)
{
}

void Label::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button meanwhile clears the flag, so the left release then emits nothing.
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT this->click();
}

} // namespace kit
