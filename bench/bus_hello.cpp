// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// How long a message bus takes to let a new client in and answer its Hello, asked the way the
// calendar asks before it starts, with the calendar's own code (app/bushello.cpp): in a child
// process of the client's own. The time runs from just before the child is started to its answer,
// as the calendar's limit does.
//
// Each round starts CLIENTS processes that wait on a pipe, then lets them all go at once: a burst
// of new connections, as when a desktop logs in and its programs start together. One line of
// key=value pairs goes to standard output, the times in milliseconds:
//     clients=... samples=... median=... p90=... p99=... max=... unanswered=...
//
//     bus-hello ADDRESS CLIENTS ROUNDS

#include "app/bushello.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// An answer later than this counts as none; far beyond any limit the calendar could choose.
constexpr auto GiveUp = std::chrono::seconds(30);

[[noreturn]] void fail(const char *message)
{
    std::fprintf(stderr, "bus-hello: %s\n", message);
    std::exit(2);
}

// Milliseconds from starting the asking child to Hello's answer (the connection closed again, the
// child ended); negative when none came.
double helloTime(const char *address)
{
    const auto start = Clock::now();
    if (askHelloApart(address, start + GiveUp) != HelloAnswer::Answered)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One burst: the times of its clients, in no order.
std::vector<double> burst(const char *address, int clients)
{
    int ready[2], go[2], results[2];
    if (pipe(ready) != 0 || pipe(go) != 0 || pipe(results) != 0)
        fail("no pipe");
    std::vector<pid_t> children;
    for (int i = 0; i < clients; ++i) {
        const pid_t child = fork();
        if (child < 0)
            fail("fork failed");
        if (child == 0) {
            close(ready[0]);
            close(go[1]);
            close(results[0]);
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(3);
            // Returns once the parent closes its end: every client is released at the same moment.
            while (read(go[0], &byte, 1) > 0) { }
            const double ms = helloTime(address);
            char line[32];
            const int length = std::snprintf(line, sizeof line, "%.3f\n", ms);
            // Shorter than PIPE_BUF, so the lines of the clients never mix.
            _exit(write(results[1], line, length) == length ? 0 : 3);
        }
        children.push_back(child);
    }
    close(ready[1]);
    close(go[0]);
    close(results[1]);
    for (int i = 0; i < clients; ++i) {
        char byte;
        if (read(ready[0], &byte, 1) != 1)
            fail("a client ended before it was ready");
    }
    close(go[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(results[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(ready[0]);
    close(results[0]);
    for (const pid_t child : children)
        waitpid(child, nullptr, 0);
    std::vector<double> times;
    for (size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
        times.push_back(std::strtod(text.c_str() + from, nullptr));
    return times;
}

double quantile(const std::vector<double> &sorted, double q)
{
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())))];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        fail("usage: bus-hello ADDRESS CLIENTS ROUNDS");
    const char *address = argv[1];
    const int clients = std::atoi(argv[2]);
    const int rounds = std::atoi(argv[3]);
    if (clients < 1 || rounds < 1)
        fail("CLIENTS and ROUNDS must be at least 1");
    std::vector<double> answered;
    int unanswered = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const double ms : burst(address, clients)) {
            if (ms < 0)
                ++unanswered;
            else
                answered.push_back(ms);
        }
    }
    std::sort(answered.begin(), answered.end());
    if (answered.empty())
        fail("the bus answered no client");
    std::printf("clients=%d samples=%zu median=%.2f p90=%.2f p99=%.2f max=%.2f unanswered=%d\n", clients,
                answered.size(), quantile(answered, 0.5), quantile(answered, 0.9), quantile(answered, 0.99),
                answered.back(), unanswered);
    return 0;
}
