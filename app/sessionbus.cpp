// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Qt connects to the desktop's session bus synchronously, on the main thread, while the first
// window is built (its accessibility bridge asks the bus whether a screen reader is there), and
// each of its calls waits up to libdbus's 25 s for an answer; GTK, under its platform theme, does
// the same. A bus that takes connections and never answers (a stopped or overloaded dbus-daemon,
// an address inherited from a session that hangs) would keep the calendar from showing for
// minutes. So the program asks the bus once beforehand, through libdbus and with a deadline, and
// starts without it when no answer comes.

#include "app/sessionbus.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <dbus/dbus.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// A live bus answers within a millisecond or two, and within ten on a heavily loaded machine.
constexpr auto AnswerTimeout = 250ms;
// How long the start waits at most, the connection itself included.
constexpr auto Deadline = 300ms;

// The bus that libdbus and GLib would connect to: the address in the environment, or else the
// socket in the user's runtime folder. Empty when there is neither: they would then try to launch
// a bus of their own, which is nothing to ask.
QByteArray sessionBusAddress()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray socket = runtime + "/bus";
    if (runtime.isEmpty() || !QFile::exists(QString::fromLocal8Bit(socket)))
        return {};
    char *escaped = dbus_address_escape_value(socket.constData());
    QByteArray address = "unix:path=" + QByteArray(escaped);
    dbus_free(escaped);
    return address;
}

// Whether the bus at 'address' took the connection and let it go by without answering Hello, the
// first message every client sends. A bus that refuses it, or an address of no bus, fails at once
// in Qt too and is left alone.
bool staysSilent(const QByteArray &address)
{
    DBusError error;
    dbus_error_init(&error);
    bool silent = false;
    // A private connection: nothing else in the process shares it, and losing it ends nothing.
    if (DBusConnection *connection = dbus_connection_open_private(address.constData(), &error)) {
        DBusMessage *hello =
            dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
        if (hello) {
            const int timeout = std::chrono::milliseconds(AnswerTimeout).count();
            if (DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection, hello, timeout, &error))
                dbus_message_unref(reply);
            else
                silent = dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY);
            dbus_message_unref(hello);
        }
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    dbus_error_free(&error);
    return silent;
}

} // namespace

void avoidFrozenSessionBus()
{
    QByteArray address = sessionBusAddress();
    if (address.isEmpty())
        return;
    // The question goes on a thread of its own, so that nothing in libdbus (a connect() to a bus
    // whose queue is full, a host name being looked up) can hold the start beyond the deadline. A
    // thread still waiting then is left to end on its own.
    std::promise<bool> promise;
    std::future<bool> answer = promise.get_future();
    std::thread asking([address = std::move(address), promise = std::move(promise)]() mutable {
        promise.set_value(staysSilent(address));
    });
    const bool answered = answer.wait_for(Deadline) == std::future_status::ready;
    if (answered) {
        asking.join();
        if (!answer.get())
            return;
    } else {
        asking.detach();
    }
    // An address of a kind that no library knows: libdbus (Qt's, and at-spi's inside GTK) and GLib's
    // GDBus (GTK's) reject it at once without opening a socket. An unset variable would not do:
    // they would fall back to the runtime folder's socket, maybe the same frozen bus, or launch a
    // bus. Programs the calendar starts (the browser, through xdg-open) inherit it and do not wait
    // on the frozen bus either.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    std::fputs("lunar-calendar: the desktop's message bus (D-Bus) does not answer; the calendar starts without it, "
               "and screen readers cannot reach it while the bus stays so.\n",
               stderr);
}
