#pragma once

namespace kit {

// Gives the program's own widgets the roles a screen reader expects: a panel reads as a named
// group (its caption), a plain top-level window as a window rather than a bare client area.
void installAccessibleRoles();

} // namespace kit
