// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "forms/frm_main.h"
#include "forms/ui_frm_main.h"

#include "forms/daytexts.h"
#include "forms/frm_about.h"
#include "kit/desktoptext.h"
#include "kit/placement.h"

TFrmMain *FrmMain = nullptr;

namespace {

// A width as a screen reader says it, the noun agreeing with the number: "1 пиксель", "22
// пикселя", "170 пикселей".
QString spokenWidth(int pixels)
{
    const int units = pixels % 10;
    const int tens = pixels % 100 / 10;
    const char *noun = tens == 1 || units == 0 || units > 4 ? "пикселей" : units == 1 ? "пиксель" : "пикселя";
    return QString::number(pixels) + u' ' + QString::fromUtf8(noun);
}

} // namespace

TFrmMain::TFrmMain(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TFrmMain>())
{
    ui->setupUi(this);
    kit::followDesktopText(this);
    kit::placeAsDesigned(this);
    FormCreate();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::FormCreate()
{
    DayTexts.reserve(int(MarchAdvice.size()));
    for (std::string_view text : MarchAdvice)
        DayTexts.append(QString::fromUtf8(text.data(), qsizetype(text.size())));

    for (int day = 1; day <= int(MarchAdvice.size()); ++day) {
        ui->ListBoxLeft->addItem(QString::number(day));
        // A screen reader speaks a newly chosen row's description after its text, with the focus
        // staying in the list: the day's advice is heard as the day is chosen, in any way.
        ui->ListBoxLeft->item(day - 1)->setData(Qt::AccessibleDescriptionRole, spokenDay(day));
    }

    // Day 1 is shown before any day is chosen; the list itself stays without a selection.
    ui->LblContent->setText(DayTexts.at(0));

    // From the start, when the day column is as wide as the layout fixes it.
    Splitter1Moved(ui->Panel1->minimumWidth());
}

void TFrmMain::ListBoxLeftClick()
{
    const int index = ui->ListBoxLeft->itemIndex();
    if (index < 0)
        return;
    ui->LblContent->setText(DayTexts.at(index));
}

void TFrmMain::Splitter1Moved(int columnWidth)
{
    // The width with its unit, which a screen reader says after the bar's name and bare value as
    // the bar takes the focus.
    ui->Splitter1->setAccessibleDescription(spokenWidth(columnWidth));
}

void TFrmMain::Button1Click()
{
    // One showing at a time: assistive technology can press this button even while the dialog
    // blocks the calendar's mouse and keys.
    if (FrmAbout->isVisible())
        return;
    // Centred on this window at every showing, wherever it has been moved since, by the dialog's
    // own size. The calendar, its parent, takes no input until the dialog is closed.
    FrmAbout->move(kit::centredOn(this, FrmAbout->size()));
    FrmAbout->open();
}
