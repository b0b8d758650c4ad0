# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Whether the files of a built static Qt name any folder of the machine that built it: its cache,
source, build tree or the project's checkout. Such a name would make the prepared archive of that
Qt differ from one built from the same sources elsewhere, so build-qt.sh refuses to mark a Qt
complete that has one. Every file is read whole, static libraries too (their strings), and a
symbolic link by its target."""

import os


def found(prefix, folders):
    """(file, folder) for every file below prefix, relative to it, that names one of the folders;
    sorted by file, then by folder."""
    needles = [(folder, os.fsencode(folder.rstrip("/"))) for folder in folders if folder.rstrip("/")]
    hits = []
    for top, dirs, files in os.walk(prefix):
        dirs.sort()
        for name in sorted(files + [d for d in dirs if os.path.islink(os.path.join(top, d))]):
            path = os.path.join(top, name)
            if os.path.islink(path):
                content = os.fsencode(os.readlink(path))
            else:
                with open(path, "rb") as f:
                    content = f.read()
            for folder, needle in needles:
                if needle in content:
                    hits.append((os.path.relpath(path, prefix), folder))
    return hits
