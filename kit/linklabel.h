// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QLabel>

namespace kit {

// A label holding a link that one Tab reaches. Qt gives such a label the keyboard focus on the
// first Tab and its link only on the second, with nothing shown and Enter doing nothing in
// between; here the link takes the focus, and shows it, with the label.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    // Activates the label's link as a click or Enter does: linkActivated() with its address. For
    // assistive technology, which acts through the link's "press" action rather than keys.
    void activateLink();

protected:
    void focusInEvent(QFocusEvent *event) override;
};

} // namespace kit
