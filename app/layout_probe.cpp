// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The program's own layout probe: creates the two windows the way the program does, in the same
// environment (display, fonts, scale) as the program under test, and prints where each named
// component lies, one line each, in device pixels relative to its window's client area:
//     FrmMain 0 0 716 429
//     FrmMain.Button1 687 2 27 48
//     FrmMain.ListBoxLeft[5] 3 111 150 14       the row showing "5"
//     FrmAbout.Label3 16 56 130 16
// The end-to-end tests, the benchmark and the pictures (scripts/pictures.py) find the places to
// click here, so no font or scale is written into them.

#include "app/startup.h"
#include "forms/frm_about.h"
#include "forms/frm_main.h"
#include "kit/components.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QWindow>

#include <cstdio>

namespace {

bool exposed(QWidget *window)
{
    QDeadlineTimer deadline(10000);
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !deadline.hasExpired();
}

void print(const QString &name, QRectF rect, qreal scale)
{
    const QRect device(qRound(rect.x() * scale), qRound(rect.y() * scale), qRound(rect.width() * scale),
                       qRound(rect.height() * scale));
    std::printf("%s %d %d %d %d\n", qPrintable(name), device.x(), device.y(), device.width(), device.height());
}

void printWindow(QWidget *window)
{
    const qreal scale = window->devicePixelRatioF();
    print(window->objectName(), window->rect(), scale);
    // Not the calendar's About dialog: a window of its own, printed apart.
    const QList<QWidget *> components = kit::declaredComponents(window);
    for (QWidget *component : components) {
        const QString name = window->objectName() + u'.' + component->objectName();
        print(name, QRect(component->mapTo(window, QPoint(0, 0)), component->size()), scale);
        if (auto *list = qobject_cast<QListWidget *>(component)) {
            for (int row = 0; row < list->count(); ++row) {
                const QRect item = list->visualItemRect(list->item(row));
                print(name + u'[' + list->item(row)->text() + u']',
                      QRect(list->viewport()->mapTo(window, item.topLeft()), item.size()), scale);
            }
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    setUpApplication(app);
    const Forms forms;
    // Shown, so that the list has laid out its rows; the dialog's layout needs no showing.
    FrmMain->show();
    if (!exposed(FrmMain)) {
        std::fputs("layout-probe: the calendar window was not shown\n", stderr);
        return 1;
    }
    printWindow(FrmMain);
    printWindow(FrmAbout);
    return 0;
}
