// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "app/bushello.h"

#include <dbus/dbus.h>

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
