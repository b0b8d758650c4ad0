#include "forms/frm_about.h"
#include "ui_frm_about.h"

#include "buildinfo.h"
#include "kit/form.h"
#include "kit/openurl.h"

TFrmAbout *FrmAbout = nullptr;

TFrmAbout::TFrmAbout(QWidget *parent)
    : kit::Dialog(parent)
    , ui(std::make_unique<Ui::TFrmAbout>())
{
    ui->setupUi(this);
    // The address is a setting of the build, so it cannot stand in the layout file.
    ui->Label3->setText(QString::fromUtf8(BuildInfo::SiteAddress));
    kit::applyDesignedSettings(this);
}

TFrmAbout::~TFrmAbout() = default;

void TFrmAbout::Button1Click()
{
    close();
}

void TFrmAbout::Label3Click()
{
    kit::openWebSite(QString::fromUtf8(BuildInfo::SiteAddress));
}
