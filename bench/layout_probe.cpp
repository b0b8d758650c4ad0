// Shows the calendar window the way the program does and prints, in its client coordinates, where
// the benchmark clicks (the centre of row 5 of the day list) and the area it watches for the new
// text (the description label):
//     row5=X,Y label=X,Y,W,H
// It runs on the same display as the measured program, so fonts and sizes are the same.

#include "forms/frm_about.h"
#include "forms/frm_main.h"
#include "kit/application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    kit::Application app(qtArgc, argv);
    app.createForm(FrmMain);
    app.createForm(FrmAbout);
    FrmMain->show();

    QDeadlineTimer deadline(10000);
    while (!(FrmMain->windowHandle() && FrmMain->windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (deadline.hasExpired()) {
        std::fputs("layout-probe: the calendar window was not shown\n", stderr);
        return 1;
    }

    auto *list = FrmMain->findChild<QListWidget *>(QStringLiteral("ListBoxLeft"));
    auto *label = FrmMain->findChild<QLabel *>(QStringLiteral("LblContent"));
    if (!list || !label || list->count() < 5) {
        std::fputs("layout-probe: the day list or the description label is missing\n", stderr);
        return 1;
    }
    const QPoint row5 = list->viewport()->mapTo(FrmMain, list->visualItemRect(list->item(4)).center());
    const QPoint labelAt = label->mapTo(FrmMain, QPoint(0, 0));
    std::printf("row5=%d,%d label=%d,%d,%d,%d\n", row5.x(), row5.y(), labelAt.x(), labelAt.y(),
                label->width(), label->height());
    return 0;
}
