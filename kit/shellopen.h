// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

namespace kit {

// Asks the Windows shell to open 'url' (an explicit http:// address) in the default browser.
void shellOpen(const char *url);

} // namespace kit
