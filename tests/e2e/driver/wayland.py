# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What a Wayland client asked of its compositor and heard from it, read from libwayland's own log
(WAYLAND_DEBUG=client, on the client's stderr) into what each line says: a request the program
sent or an event it received, the object, its id, the request or event, and the arguments.

Releases of libwayland write these lines differently. 1.21 (Debian 12) writes an object as
wl_surface@13; 1.23 (Debian 13) writes wl_surface#13 and puts the event queue in front:

    [ 624821.771]  -> xdg_toplevel@14.set_title("О программе")
    [ 763595.009] {Default Queue}  -> xdg_toplevel#15.set_title("О программе")

Both are read into the same Message, which is what the tests compare."""

import re
from typing import NamedTuple


class Object(NamedTuple):
    """An object of the protocol: its interface and its id. As an argument, an object a message
    names or creates ("[unknown]" the interface of one a registry's bind creates)."""
    interface: str
    id: int

    def __str__(self):
        return "%s %d" % (self.interface, self.id)


class Message(NamedTuple):
    """A request the program sent ('sent') or an event it received, on the object 'object' with
    'id'. Its arguments: str for a string, int or float for a number, Object for an object, None for
    nil, and the text as written for a file descriptor or an array ("fd 15", "array[0]")."""
    sent: bool
    object: str
    id: int
    name: str
    arguments: tuple

    @property
    def target(self):
        return Object(self.object, self.id)

    def __str__(self):
        return "%s%s.%s(%s)" % ("-> " if self.sent else "", self.target, self.name,
                                ", ".join(repr(a) if isinstance(a, str) else str(a) for a in self.arguments))


# The time stamp, the queue (1.23), "discarded" for an event to an object already gone, the arrow
# of a request, then the object and the message.
_LINE = re.compile(r"\[\s*\d+\.\d+\]\s(?:\{[^}]*\}\s)?(?P<discarded>discarded\s)?\s*(?P<sent>->\s)?\s*"
                   r"(?P<object>\w+)[@#](?P<id>\d+)\.(?P<name>\w+)\((?P<arguments>.*)\)\s*$")
_ARGUMENT = re.compile(r'\s*("[^"]*"|[^,]*?)\s*(?:,|$)')
_OBJECT = re.compile(r"(?:new id )?([\w\[\]]+)[@#](\d+)")
_TIME_STAMP = re.compile(r"\[\s*\d+\.\d+\]\s")


def _argument(text):
    if len(text) >= 2 and text[0] == text[-1] == '"':
        return text[1:-1]
    if text == "nil":
        return None
    reference = _OBJECT.fullmatch(text)
    if reference:
        return Object(reference.group(1), int(reference.group(2)))
    for number in (int, float):
        try:
            return number(text)
        except ValueError:
            pass
    return text


def _arguments(text):
    found, position = [], 0
    while position < len(text):
        match = _ARGUMENT.match(text, position)
        found.append(_argument(match.group(1)))
        position = match.end()
    return tuple(found)


def parse(line):
    """The message a line of libwayland's log tells of; None for any other line, and for an event
    libwayland discarded (its object was gone), which the program never handled."""
    match = _LINE.match(line)
    if match is None or match.group("discarded"):
        return None
    return Message(bool(match.group("sent")), match.group("object"), int(match.group("id")), match.group("name"),
                   _arguments(match.group("arguments")))


def _attaches_a_buffer(message):
    return (message.sent and message.object == "wl_surface" and message.name == "attach"
            and bool(message.arguments) and isinstance(message.arguments[0], Object)
            and message.arguments[0].interface == "wl_buffer")


class ProtocolLog:
    """The program's stderr with libwayland's log of its protocol (WAYLAND_DEBUG=client), read as
    it is written."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        with open(self.path, encoding="utf-8", errors="replace") as log:
            return log.read().splitlines()

    def messages(self):
        """Every request and event, in their order."""
        return [message for message in map(parse, self.lines()) if message is not None]

    def sent(self, name):
        """The requests of that name ("set_title"), in their order."""
        return [message for message in self.messages() if message.sent and message.name == name]

    def since_first_frame(self):
        """The messages from the first buffer attached to a surface after the program acked the
        compositor's first configure; empty before that."""
        messages = self.messages()
        acked = next((i for i, m in enumerate(messages) if m.sent and m.name == "ack_configure"), None)
        if acked is None:
            return []
        attached = next((i for i in range(acked, len(messages)) if _attaches_a_buffer(messages[i])), None)
        return [] if attached is None else messages[attached:]

    def no_frame(self):
        """Why since_first_frame() is empty, in words for a failure: a log this reader cannot
        read is not a program that drew nothing."""
        logged = [line for line in self.lines() if _TIME_STAMP.match(line)]
        messages = self.messages()
        if not logged:
            return "libwayland logged no message of the program"
        if not messages:
            return "none of the %d lines of libwayland's log could be read, the first: %r" % (len(logged), logged[0])
        if not any(m.sent and m.name == "ack_configure" for m in messages):
            return "it acked no configure of the compositor (%d messages read)" % len(messages)
        return "it acked the compositor's configure but attached no buffer after it"

    def toplevel(self, title):
        """The xdg_toplevel that was given this title, or None."""
        return next((m.target for m in self.sent("set_title")
                     if m.object == "xdg_toplevel" and m.arguments == (title,)), None)

    def printed(self):
        """What the program printed besides the protocol (Qt's warnings, a crash): the lines that
        do not open with libwayland's time stamp."""
        return [line for line in self.lines() if line.strip() and not _TIME_STAMP.match(line)]
