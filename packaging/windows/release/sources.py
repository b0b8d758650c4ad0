# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""SOURCES.txt: where the exact sources of the program and of every component linked into it are,
and how to rebuild the program and link it with a changed Qt, as the LGPL asks. The system it was
built on comes from that system's os-release, and is not said where it is not known. How long the
static Qt took to build is not said: a prepared Qt is the same files wherever it was built, and
the archive the same whether its Qt was built or unpacked."""

import os
import re

from . import debian
from .text import read_text, wrap

OS_RELEASE = ("/etc/os-release", "/usr/lib/os-release")


def system_name(candidates=OS_RELEASE):
    """The build machine's system in its own words (PRETTY_NAME of os-release), or None."""
    for path in candidates:
        if os.path.isfile(path):
            for line in read_text(path).splitlines():
                match = re.match(r"""PRETTY_NAME=(["']?)(.*)\1\s*$""", line)
                if match and match.group(2):
                    return match.group(2)
            return None
    return None


def sources(release, arch, commit="", system=None):
    """SOURCES.txt's text."""
    linked = release.linked
    source_files = sorted(os.listdir(os.path.join(release.legal, "source")))
    qt_debian = release.qt_debian
    checksum = re.search(r"sha256 (\w+)", release.qt_source)

    others = []
    for cid, what in (("qt-translation-ru", "Qt's Russian translation"),
                      ("mingw-w64-crt", "The MinGW-w64 run-time and winpthreads"),
                      ("libgcc", "GCC's libraries (libgcc, libstdc++)")):
        if cid in linked:
            source, built_using = debian.source_of(linked[cid].package)
            line = "- %s: Debian's source package %s" % (what, source)
            if built_using:
                line += ", built with the sources of %s" % ", ".join(built_using)
            commands = ["apt-get source %s" % entry.replace(" ", "=") for entry in [source] + built_using]
            others.append(line + " (" + "; ".join(commands) + ").")

    title = "lunar-calendar %s for Windows (%s): its sources, and how to rebuild and relink it" % (release.version, arch)
    out = [title, "=" * len(title), ""]
    out += wrap("lunar-calendar.exe holds the program and, linked in statically, Qt and the other components "
                "that THIRD-PARTY-NOTICES.txt lists. Qt is used under the GNU LGPL version 3, which lets you "
                "change Qt and use the program with your version; below is where the exact sources are, and "
                "how to do that.")
    out += ["", "The exact sources", "-----------------"]
    program = "the project lunar-calendar at version %s" % release.version
    if commit:
        program += ", commit %s" % commit
    out += wrap("- The program: %s, published with this archive." % program, indent="  ")
    if qt_debian:
        out += wrap("- Qt: Debian's source package %s %s, its files %s published beside this archive, and in "
                    "Debian's archive (apt-get source %s=%s); the SHA-256 of its .dsc is %s."
                    % (qt_debian.group(1), qt_debian.group(2), ", ".join(source_files), qt_debian.group(1),
                       qt_debian.group(2), checksum.group(1) if checksum else "given in it"), indent="  ")
    else:
        out += wrap("- Qt: %s, as %s, published beside this archive." % (release.qt_source, ", ".join(source_files)),
                    indent="  ")
    for line in others:
        out += wrap(line, indent="  ")
    out += ["", "Rebuilding the program", "----------------------"]
    where = "On %s, the system this archive was built on, in" % system if system else "In"
    out += wrap("%s the program's sources, run packaging/windows/build.sh (--arch %s). It installs the MinGW-w64 "
                "cross compilers, builds a static Qt from Debian's qt6-base source package once and the "
                "program with it, and makes this archive again. With the same versions of Debian's packages the "
                "program and the archive come out the same, byte for byte." % (where, arch))
    out += ["", "Linking the program with a changed Qt", "--------------------------------------"]
    out += wrap("1. Unpack Qt's source: dpkg-source -x %s qtbase (or take any qtbase %s tree) and change it."
                % (next((f for f in source_files if f.endswith(".dsc")), "qt6-base_<version>.dsc"), release.qt_version),
                indent="  ")
    out += wrap("2. In the program's sources: packaging/windows/build.sh --qt-source <your qtbase tree>. It "
                "builds a static Qt from your tree, kept apart from any Qt built from other sources (by a "
                "checksum of every file), and links the program with it.", indent="  ")
    out += [""] + wrap("Your tree must be Qt %s, the version of the build machine's own Qt, whose moc, uic and "
                       "rcc the build uses." % release.qt_version)
    return "\n".join(out) + "\n"
