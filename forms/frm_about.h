// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmAbout;
}

// The About dialog: the program's title, version, change history and the maker's web address. It
// belongs to the calendar, its parent widget, and is shown over it, window-modal.
class TFrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget *parent = nullptr);
    ~TFrmAbout() override;
    Q_DISABLE_COPY_MOVE(TFrmAbout)

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void Button1Click();
    void Label3Click();

private:
    void showAddress();

    std::unique_ptr<Ui::TFrmAbout> ui;
};

extern TFrmAbout *FrmAbout;
