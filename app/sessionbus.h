// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

// Called before the QApplication exists, while the program has a single thread. If the desktop's
// session bus takes connections but has not answered within a second, the program starts without
// it (Qt and GTK then find no bus at once instead of waiting on it for minutes) and says so once on
// standard error; a bus that answers, however slowly within that second, is left as it is. Where
// there is no session bus (Windows, macOS), there is nothing to ask.
#ifdef LUNAR_SESSION_BUS_CHECK
void avoidFrozenSessionBus();
#else
inline void avoidFrozenSessionBus() { }
#endif
