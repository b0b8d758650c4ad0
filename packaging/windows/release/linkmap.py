# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What the link map shows was linked into the program, component by component: the modules of
the static Qt and the third-party code in them (by the objects.jsonl recorded at Qt's build), GCC's
and MinGW-w64's libraries, and the program's own objects.

The map is GNU ld's (-Wl,-Map=FILE). Its headings are read, and ld writes them in the language of
its locale: packaging/windows/build.sh runs the program's link in the C locale (its linker
launcher), and a map in any other form is refused with a message that says so.
"""

import os
import re

from . import ReleaseError

MEMBERS = "Archive member included to satisfy reference by file (symbol)"
SCRIPT = "Linker script and memory map"
OTHER_SECTIONS = ("Discarded input sections", "Allocating common symbols", "Memory Configuration")


def read_map(path):
    """What the linker took into the program, from its map: [(file, archive member or None)],
    archives by the members taken from them, other files by their LOAD lines."""
    inputs, headings = [], set()
    section = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith(MEMBERS):
                section = "members"
                headings.add(MEMBERS)
            elif line.startswith(OTHER_SECTIONS):
                section = None
            elif line.startswith(SCRIPT):
                section = "script"
                headings.add(SCRIPT)
            elif section == "members" and line[:1] not in ("", " ", "\t", "\n"):
                match = re.match(r"(.+?)\((.+)\)\s*$", line.rstrip("\n"))
                if match:
                    inputs.append((os.path.normpath(match.group(1)), match.group(2)))
            elif section == "script" and line.startswith("LOAD "):
                file = os.path.normpath(line[5:].strip())
                if not file.endswith(".a"):
                    inputs.append((file, None))
    if SCRIPT not in headings or not any(member is None for _, member in inputs):
        raise ReleaseError("the link map %s is not in the form expected: no line '%s' followed by LOAD lines. Is it "
                           "GNU ld's map (-Wl,-Map) of a link run in the C locale? (ld writes its headings in the "
                           "language of its locale.)" % (path, SCRIPT))
    return inputs


class Part:
    """A component the link map shows in the program. kind says what it is:
    qt-module   a module of Qt's own code; 'rows' are its objects' rows of objects.jsonl
    record     third-party code in Qt that an attribution record ('record') covers
    toolchain  GCC's or MinGW-w64's libraries; 'path' is one of its files
    program    the program's own objects
    unknown    a file no component is known for"""

    def __init__(self, cid, kind, path="", record=None, module=""):
        self.id, self.kind, self.path, self.record, self.module = cid, kind, path, record, module
        self.rows = []
        self.linked = []  # where it comes into the program, for the messages (three at most)

    def seen(self, where):
        if len(self.linked) < 3 and where not in self.linked:
            self.linked.append(where)


def toolchain_part(path):
    """The id of the compiler's library a file of the link belongs to, or None."""
    base = os.path.basename(path)
    if re.search(r"/lib/gcc/[^/]+/[^/]+/", path):
        return "libstdc++" if base.startswith(("libstdc++", "libsupc++")) else "libgcc"
    if re.search(r"/[^/]+-w64-mingw32/lib/", path):
        return "winpthreads" if base in ("libwinpthread.a", "libpthread.a") else "mingw-w64-crt"
    return None


def qt_object_key(path, member):
    """The (container, member) of objects.jsonl a file of the static Qt in the map stands for."""
    if member:
        return os.path.basename(path), member
    # <prefix>/lib/objects-<config>/<Target>/<path> (or plugins/<kind>/objects-...): an object
    # library's object, as CMake installs it.
    match = re.search(r"/objects-[^/]+/([^/]+)/(.+)$", path)
    return ("objects/" + match.group(1), match.group(2)) if match else (os.path.basename(path), "")


def linked_parts(inputs, qt, objects, records):
    """{id: Part} of what the map's inputs hold, in the order first met, Qt's modules last.
    'objects' is {(container, member): [rows of objects.jsonl]}; 'records' Qt's attribution
    records. Parts no component is known for have ids beginning with '?'."""
    qt = os.path.realpath(qt)
    qt_roots = (os.path.join(qt, "lib", ""), os.path.join(qt, "plugins", ""))
    if not any(path.startswith(qt_roots) for path, _ in inputs):
        raise ReleaseError("the link map names none of the static Qt's files (%s): not the map of a link against "
                           "this Qt" % qt)
    found, modules = {}, {}

    def add(cid, kind, where, **fields):
        if cid not in found:
            found[cid] = Part(cid, kind, **fields)
        found[cid].seen(where)

    for path, member in inputs:
        where = "%s(%s)" % (path, member) if member else path
        if path.startswith(qt_roots):
            key = qt_object_key(path, member)
            if key not in objects:
                add("?" + where, "unknown", where)
            for row in objects.get(key, []):
                # Qt's own code: its module. A library Qt bundles is third-party code (Qt's
                # headers that it includes for its configuration belong to Qt Core).
                if not row["module"].startswith("Bundled"):
                    part = modules.setdefault(row["module"], Part("qt-" + row["module"].lower(), "qt-module",
                                                                  module=row["module"]))
                    part.rows.append(row)
                    part.seen(where)
                for source in row["sources"]:
                    for record in records:
                        if record.covers(source):
                            add(record.id, "record", where, record=record)
        elif toolchain_part(path):
            add(toolchain_part(path), "toolchain", where, path=path)
        elif not os.path.isabs(path):  # the program's own objects, from its build folder
            add("lunar-calendar", "program", where)
        else:
            add("?" + where, "unknown", where)
    for part in modules.values():
        found[part.id] = part
    return found
