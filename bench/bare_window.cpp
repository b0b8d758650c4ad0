// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The floor of the toolkit: the least a Qt Widgets program does to put one Russian sentence on
// the screen, in a window of the calendar's size and place. The benchmark compares
// lunar-calendar with it.

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Сегодня рекомендуется осуществить полив комнатных растений."));
    label.setWindowTitle(QStringLiteral("Пустое окно"));
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.resize(716, 429);
    label.move(268, 195);
    label.show();
    return app.exec();
}
