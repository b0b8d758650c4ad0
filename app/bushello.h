// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>

// Hello, the first message every client sends a message bus, asked over a private libdbus
// connection of its own. The program asks it before it starts (app/sessionbus.cpp), and
// bench/bus_hello.cpp times it the same way.
enum class HelloAnswer {
    Refused, // no connection (an address of no bus, a bus that refuses), or it ended unanswered
    Answered,
    Silent, // connected, and no answer by the deadline
};

HelloAnswer askHello(const char *address, std::chrono::steady_clock::time_point deadline);
