// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TFrmMain;
}

// The calendar window: the days of March 2011 on the left, the chosen day's advice on the right.
class TFrmMain : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;
    Q_DISABLE_COPY_MOVE(TFrmMain)

private Q_SLOTS:
    void ListBoxLeftClick();
    void Button1Click();
    void Splitter1Moved(int columnWidth);

private:
    void FormCreate();

    std::unique_ptr<Ui::TFrmMain> ui;
    // The advice for each day of the month, day 1 first; filled once, when the window is created.
    QStringList DayTexts;
};

extern TFrmMain *FrmMain;
