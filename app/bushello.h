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
    Silent, // connected (or, asked apart, still connecting), and no answer by the deadline
};

HelloAnswer askHello(const char *address, std::chrono::steady_clock::time_point deadline);

// The same question asked in a child process of its own, which is ended, and reaped, when it has
// not told its answer a moment after 'deadline': nothing of what libdbus waits in without a limit
// (a connect() to a bus whose queue of connections is full, a host name being looked up) is left
// in the calling process, nor outlives the call. The child is a fork, which goes on in libdbus:
// call this only while the calling process has a single thread. Refused where no child can be
// started.
HelloAnswer askHelloApart(const char *address, std::chrono::steady_clock::time_point deadline);
