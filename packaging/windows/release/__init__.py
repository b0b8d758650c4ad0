# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What goes out with the Windows program: its licence notices, derived from the sources it is
built from, the text on its sources, and the archive that holds them with the program.

Qt is linked into lunar-calendar.exe statically, and with it every third-party component the
static Qt was configured with, the MinGW-w64 run-time and GCC's libraries. Each asks for its
licence text and copyright notices to travel with every copy of the program. None of them is typed
here: the components and their versions, licences and copyright lines come from Qt's own
attribution records (qt_attribution.json), from the licence and copyright lines of Qt's source
files, from the configuration of the static Qt, from the Debian copyright files of the packages
the build linked in, and from the project's own LICENSE. packaging/windows/build-qt.sh keeps what
comes from Qt's source beside the static Qt, in <prefix>/legal/.

The parts, by the time they run at:
    records     Qt's attribution records, read at both times
    qtbuild     at the static Qt's build: the licence files to keep, and what each object file of
                the build holds (objects.jsonl), from CMake's file API and ninja's own tools
    buildpaths  at the static Qt's build: that no file of it names the folders it was built in
    linkmap     at the program's build: what the link map shows was linked, component by component
    debian      Debian's side: machine-readable copyright files (DEP-5) and dpkg's records
    notices     THIRD-PARTY-NOTICES.txt and its check
    sources     SOURCES.txt
    archive     the zip
    msi         the Windows Installer package, built with wixl from the zip's files, and its check
    pe          the program's own file, read with pefile: its kind, imports and resources
    exe         the release check of the program and its archive, with what the program must be
    cli         the command line (python3 packaging/windows/release --help)
"""


class ReleaseError(Exception):
    """A fact the release needs cannot be found or read: the command stops, naming it."""
