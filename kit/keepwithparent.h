// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// A modal dialog kept with the window it belongs to. Qt takes no input into the parent while the
// dialog is up, but leaves window systems to minimise and restore the two apart: a dialog
// minimised alone leaves a window that answers nothing, and a parent brought back from a task bar
// comes without the dialog that blocks it.

#pragma once

class QWidget;

namespace kit {

// Keeps a modal dialog and its parent's window from being parted: minimising the dialog minimises
// the parent too, and once the parent is back (restored or activated, from a task bar or Alt+Tab),
// so is the dialog, active. Nothing for a dialog without a parent.
void keepWithParent(QWidget *dialog);

} // namespace kit
