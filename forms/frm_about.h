#pragma once

#include "kit/dialog.h"

#include <memory>

namespace Ui {
class TFrmAbout;
}

// The About dialog: the program's title, version, change history and the maker's web address.
class TFrmAbout : public kit::Dialog
{
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget *parent = nullptr);
    ~TFrmAbout() override;
    Q_DISABLE_COPY_MOVE(TFrmAbout)

private Q_SLOTS:
    void Button1Click();
    void Label3Click();

private:
    std::unique_ptr<Ui::TFrmAbout> ui;
};

extern TFrmAbout *FrmAbout;
