# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""A stand-in for at-spi2-core's org.a11y.Bus that takes every GetAddress call and never answers
it: an accessibility bus that hangs (buses.StuckAccessibilityBus runs it).

    stuck_accessibility_bus.py SESSION_BUS_ADDRESS

It owns the name on the session bus at that address and runs until it is ended."""

import sys

from gi.repository import Gio, GLib

node = Gio.DBusNodeInfo.new_for_xml(
    "<node><interface name='org.a11y.Bus'><method name='GetAddress'><arg type='s' direction='out'/>"
    "</method></interface></node>")
# The calls taken, kept unanswered for as long as the stand-in runs.
held = []
bus = Gio.DBusConnection.new_for_address_sync(
    sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
bus.register_object("/org/a11y/bus", node.interfaces[0], lambda *call: held.append(call[-1]), None, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.a11y.Bus", 4)), None, Gio.DBusCallFlags.NONE, -1)
GLib.MainLoop().run()
