// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Qt connects to the desktop's session bus synchronously, on the main thread, while the first
// window is built (its accessibility bridge asks the bus whether a screen reader is there), and
// libdbus waits 25 s for each answer, and without a limit for the bus to let it in; GTK, under
// its platform theme, does the same. A bus that takes connections and never answers (a stopped
// dbus-daemon, one whose queue of connections is full, an address inherited from a session that
// hangs) would keep the calendar from showing for minutes. So the program asks the bus once
// beforehand, through libdbus and with a limit, and starts without it when no answer comes.

#include "app/sessionbus.h"

#include "app/bushello.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <dbus/dbus.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;

// Measured with bench/bus.sh (the figures, and the commit they were measured on, are in
// bench/README.md): a healthy dbus-daemon answered every new client's Hello in well under a second,
// with every core and the disks busy, and among 300 clients connecting at once to a bus confined to
// two cores with four busy workers on each. A bus that has not answered in a second is taken for
// frozen. A slow one is waited for, since without the bus no screen reader reaches the calendar;
// a frozen one costs the start that second.
constexpr auto AnswerLimit = 1000ms;

// The bus that libdbus and GLib would connect to: the address in the environment, or else the
// socket in the user's runtime folder. Empty when there is neither, or when the address says to
// launch a bus: that is nothing to ask, and asking would launch one.
QByteArray sessionBusAddress()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        return address.contains("autolaunch:") ? QByteArray() : address;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray socket = runtime + "/bus";
    if (runtime.isEmpty() || !QFile::exists(QString::fromLocal8Bit(socket)))
        return {};
    char *escaped = dbus_address_escape_value(socket.constData());
    QByteArray address = "unix:path=" + QByteArray(escaped);
    dbus_free(escaped);
    return address;
}

} // namespace

void avoidFrozenSessionBus()
{
    const QByteArray address = sessionBusAddress();
    if (address.isEmpty())
        return;
    // The limit runs from here, the connection itself included. The question is asked apart, in a
    // child process, so that what libdbus does without a time-out (a connect() to a bus whose queue
    // is full, a host name being looked up) can hold the start no longer than that, and nothing of
    // it is left to run beside the program, which changes its environment next and starts threads.
    // A bus that refuses the connection, or an address of no bus, fails at once in Qt too and is
    // left alone.
    const bool silent = askHelloApart(address.constData(), Clock::now() + AnswerLimit) == HelloAnswer::Silent;
    if (!silent)
        return;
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
