// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "app/bushello.h"

#include <dbus/dbus.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

// What the child needs beyond the deadline to close its connection and tell its answer.
constexpr auto ReportGrace = std::chrono::milliseconds(50);

} // namespace

// libdbus's blocking calls wait without a limit until the bus has let the client in, so the
// answer is awaited a read at a time, against the caller's clock.
HelloAnswer askHello(const char *address, std::chrono::steady_clock::time_point deadline)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *connection = dbus_connection_open_private(address, &error);
    dbus_error_free(&error);
    if (!connection)
        return HelloAnswer::Refused;
    HelloAnswer answer = HelloAnswer::Refused;
    DBusMessage *hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
    DBusPendingCall *reply = nullptr;
    // No time-out of libdbus's own: only an answer from the bus, or the end of the connection,
    // completes the call.
    if (hello && dbus_connection_send_with_reply(connection, hello, &reply, DBUS_TIMEOUT_INFINITE) && reply) {
        bool connected = true;
        while (connected && !dbus_pending_call_get_completed(reply)) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                break;
            connected = dbus_connection_read_write_dispatch(connection, static_cast<int>(left));
        }
        if (dbus_pending_call_get_completed(reply))
            answer = HelloAnswer::Answered;
        else if (connected)
            answer = HelloAnswer::Silent;
        dbus_pending_call_unref(reply);
    }
    if (hello)
        dbus_message_unref(hello);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return answer;
}

HelloAnswer askHelloApart(const char *address, std::chrono::steady_clock::time_point deadline)
{
    int answers[2];
    if (pipe2(answers, O_CLOEXEC) != 0)
        return HelloAnswer::Refused;
    const pid_t child = fork();
    if (child < 0) {
        close(answers[0]);
        close(answers[1]);
        return HelloAnswer::Refused;
    }
    if (child == 0) {
        close(answers[0]);
        const char answer = char(askHello(address, deadline));
        // Nothing of the parent's to run on the way out: its exit handlers, its buffered output.
        _exit(write(answers[1], &answer, 1) == 1 ? 0 : 1);
    }
    close(answers[1]);
    std::optional<HelloAnswer> told;
    bool ended = false;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline + ReportGrace - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            break;
        pollfd readable{answers[0], POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char answer;
        const ssize_t read = ::read(answers[0], &answer, 1);
        if (read < 0 && errno == EINTR)
            continue;
        if (read == 1 && answer >= char(HelloAnswer::Refused) && answer <= char(HelloAnswer::Silent))
            told = static_cast<HelloAnswer>(answer);
        // Else the child ended without an answer.
        ended = true;
        break;
    }
    close(answers[0]);
    if (!ended)
        kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    if (!ended)
        return HelloAnswer::Silent;
    return told.value_or(HelloAnswer::Refused);
}
