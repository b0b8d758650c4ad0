// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

namespace kit {

// Gives the program's widgets the roles a screen reader expects: a bevelled panel reads as a
// group, a label holding a link as a link, the bar between two columns as a split pane with the
// width it sets as its value, and a plain top-level window as a window rather than a bare client
// area.
void installAccessibleRoles();

} // namespace kit
