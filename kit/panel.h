#pragma once

#include <QFrame>
#include <QString>

namespace kit {

// A bevelled panel whose caption sits centred over its whole inner area, beneath any children.
// The 1-pixel raised bevel is QFrame's Panel|Raised frame, which also insets every child by one pixel.
class Panel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    explicit Panel(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};

} // namespace kit
