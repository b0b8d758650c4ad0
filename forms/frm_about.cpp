// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "forms/frm_about.h"
#include "forms/ui_frm_about.h"

#include "buildinfo.h"
#include "kit/contrast.h"
#include "kit/desktoptext.h"
#include "kit/keepwithparent.h"
#include "kit/layoutsize.h"
#include "kit/openurl.h"
#include "kit/placement.h"

#include <QKeyEvent>

TFrmAbout *FrmAbout = nullptr;

TFrmAbout::TFrmAbout(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                  | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFrmAbout>())
{
    ui->setupUi(this);
    // The address is a setting of the build, so it cannot stand in the layout file.
    ui->Label3->setAccessibleName(QString::fromUtf8(BuildInfo::SiteAddress));
    showAddress();
    kit::DesignedSizes &designedSizes = kit::followDesktopText(this);
    kit::sizeByLayout(this, designedSizes);
    kit::keepWithParent(this);
}

TFrmAbout::~TFrmAbout() = default;

// The address is a link in the colour the layout gives it, blue, as designed. On a dark colour
// scheme pure blue is all but invisible, so it takes the nearest lighter blue that reads against
// the dialog's background. Qt draws a link in the application's link colour unless the link
// itself names one.
void TFrmAbout::showAddress()
{
    const QString site = QString::fromUtf8(BuildInfo::SiteAddress);
    const QColor colour =
        kit::readableColour(ui->Label3->palette().color(QPalette::Link), palette().color(backgroundRole()));
    ui->Label3->setText(
        QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none\">%3</a>")
            .arg(kit::webAddress(site).toString().toHtmlEscaped(), colour.name(), site.toHtmlEscaped()));
}

void TFrmAbout::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A desktop can change its colour scheme while the program runs.
    if (event->type() == QEvent::PaletteChange)
        showAddress();
}

void TFrmAbout::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The showing has ended (a minimised dialog is hidden by the window system instead): the
    // calendar takes the activation back, as it had it before.
    if (!event->spontaneous() && parentWidget() && parentWidget()->isVisible())
        parentWidget()->activateWindow();
}

void TFrmAbout::keyPressEvent(QKeyEvent *event)
{
    // No button is the dialog's default or cancel button: Enter and Escape close nothing.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    kit::keepOnScreen(this);
    raise();
    activateWindow();
    // Every showing starts on OK, wherever the focus was when the dialog was last closed.
    ui->Button1->setFocus(Qt::TabFocusReason);
}

void TFrmAbout::Button1Click()
{
    close();
}

void TFrmAbout::Label3Click()
{
    kit::openWebSite(QString::fromUtf8(BuildInfo::SiteAddress));
}
