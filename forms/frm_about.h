#pragma once

#include "kit/dialog.h"

#include <QColor>
#include <QRect>
#include <QSize>

#include <memory>
#include <utility>
#include <vector>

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

protected:
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    void Button1Click();
    void Label3Click();

private:
    void fitToTexts();
    void updateAddressColour();

    std::unique_ptr<Ui::TFrmAbout> ui;
    // Where the layout file puts each component, and the dialog's size there.
    std::vector<std::pair<QWidget *, QRect>> m_designed;
    QSize m_designedSize;
    QString m_history;
    QColor m_addressColour;
};

extern TFrmAbout *FrmAbout;
