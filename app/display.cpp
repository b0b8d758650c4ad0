// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Qt tells of a display it cannot connect to only by ending the program: its platform plugins
// fail, and QGuiApplication reports that no platform plugin could be initialised through
// qFatal(), which aborts once the message handler returns (Qt's own documentation bids a handler
// not to end the program itself). So the program asks first, as Qt's plugins would connect: the
// X display through libxcb's own connection, which Qt's xcb plugin opens the same way, and the
// Wayland display's socket, which libwayland connects to. Both are answered at once by a display
// that is there or missing; asking costs one connection more on a healthy desktop (bench/README.md).

#include "app/display.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstring>

namespace {

bool isSet(const char *variable)
{
    return qEnvironmentVariableIsSet(variable);
}

// The platforms Qt tries in turn, lower case and without their arguments, as Qt chooses them on
// Linux: QT_QPA_PLATFORM's list, or else Wayland where the session is one, then X11.
QList<QByteArray> platformsQtTries()
{
    QList<QByteArray> platforms;
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) {
        for (const QByteArray &entry : chosen.split(';')) {
            const QByteArray name = entry.split(':').constFirst().trimmed().toLower();
            if (!name.isEmpty())
                platforms.append(name);
        }
        return platforms;
    }
    if (isSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        platforms.append("wayland");
    if (isSet("DISPLAY"))
        platforms.append("xcb");
    return platforms;
}

bool x11Reachable()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

// Empty when the Wayland compositor takes the connection, or is there and too busy to take it at
// once; otherwise how the display is named, and why it cannot be reached if that is not plain.
QByteArray unreachableWayland()
{
    // A socket already connected, handed down by the compositor that started the program.
    if (isSet("WAYLAND_SOCKET"))
        return {};
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return name + ", as XDG_RUNTIME_DIR is not set";
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return name;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return name;
    // Without blocking: a compositor whose queue of connections is full answers EAGAIN.
    const bool reachable = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        || errno == EAGAIN || errno == EINPROGRESS;
    ::close(socket);
    return reachable ? QByteArray() : name;
}

} // namespace

std::string missingDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "lunar-calendar: no graphical display is available (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "start it from a desktop session.\n";
    QList<QByteArray> unreachable;
    for (const QByteArray &platform : platformsQtTries()) {
        if (platform == "xcb") {
            if (x11Reachable())
                return {};
            const QByteArray display = isSet("DISPLAY") ? "the X display " + qgetenv("DISPLAY")
                                                        : QByteArray("an X display, as DISPLAY is not set");
            if (!unreachable.contains(display))
                unreachable.append(display);
        } else if (platform.startsWith("wayland")) {
            const QByteArray name = unreachableWayland();
            if (name.isEmpty())
                return {};
            if (!unreachable.contains("the Wayland display " + name))
                unreachable.append("the Wayland display " + name);
        } else {
            // A platform that needs no display, or one this check does not know: Qt's to judge.
            return {};
        }
    }
    if (unreachable.isEmpty())
        return {};
    return "lunar-calendar: no graphical display is available (cannot reach " + unreachable.join(" nor ").toStdString()
        + "); start it from a desktop session, or set DISPLAY to a display that is running.\n";
}
