# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Makes the release tool's package (packaging/windows/release/) importable by the tests of its
parts, and gives them a small static Qt's legal folder to read. In CI (CI=true) a skipped test
fails, as everywhere in the suite (tests/pytest_ci.py)."""

import json
import pathlib
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "packaging" / "windows"))
sys.path.insert(0, str(ROOT / "tests"))
from pytest_ci import pytest_runtest_makereport  # noqa: E402,F401 (the hook: in CI a skip fails)

# The tag of a licence in Qt's source, in two parts so that REUSE does not read it as this file's.
LICENCE_TAG = "SPDX-" + "License-Identifier"


@pytest.fixture
def qt(tmp_path):
    """A static Qt's prefix with what build-qt.sh keeps in legal/: Qt Core and a bundled zlib, its
    attribution record and licence texts, and the objects.jsonl rows of one object of each."""
    prefix = tmp_path / "qt"
    for folder in ("lib/cmake/Qt6", "include/QtCore", "legal/source", "legal/attribution/LICENSES",
                   "legal/attribution/src/3rdparty/zlib"):
        (prefix / folder).mkdir(parents=True)
    (prefix / "lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake").write_text('set(PACKAGE_VERSION "6.4.2")\n')
    (prefix / "include/QtCore/qconfig.h").write_text("#define QT_FEATURE_system_zlib -1\n")
    (prefix / "legal/source.txt").write_text(
        "Debian's source package qt6-base 6.4.2+dfsg-10 (qt6-base_6.4.2+dfsg-10.dsc, sha256 0123)\n")
    (prefix / "legal/source/qt6-base_6.4.2+dfsg-10.dsc").write_text("dsc\n")
    (prefix / "legal/source/qt6-base_6.4.2+dfsg.orig.tar.xz").write_text("tarball\n")
    for licence in ("LGPL-3.0-only", "GPL-3.0-only", "Qt-GPL-exception-1.0", "MIT"):
        (prefix / "legal/attribution/LICENSES" / (licence + ".txt")).write_text(
            "The %s fixture text,\nin two lines.\n" % licence)
    (prefix / "legal/attribution/src/3rdparty/zlib/qt_attribution.json").write_text(json.dumps({
        "Id": "zlib", "Name": "Data Compression Library (zlib)", "Version": "1.2.13", "License": "zlib License",
        "LicenseId": "Zlib", "LicenseFile": "LICENSE", "Copyright": "(C) 1995-2022 Jean-loup Gailly and Mark Adler"}))
    (prefix / "legal/attribution/src/3rdparty/zlib/LICENSE").write_text("The zlib fixture licence:\nuse it freely.\n")
    # REUSE-IgnoreStart: the fixture's copyright lines are Qt's, not this file's.
    rows = [
        {"container": "libQt6Core.a", "member": "qglobal.cpp.obj", "module": "Core", "sources": [],
         "licences": ["LicenseRef-Qt-Commercial OR LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only"],
         "copyrights": ["Copyright (C) 2016 The Qt Company Ltd."]},
        {"container": "libQt6BundledZLIB.a", "member": "deflate.c.obj", "module": "BundledZLIB",
         "sources": ["src/3rdparty/zlib/src/deflate.c"], "licences": [], "copyrights": []},
        {"container": "objects/Gui_resources_1", "member": ".rcc/qrc_qpdf.cpp.obj", "module": "Gui",
         "sources": [], "licences": [], "copyrights": []},
    ]
    # REUSE-IgnoreEnd
    (prefix / "legal/objects.jsonl").write_text("".join(json.dumps(row) + "\n" for row in rows))
    (prefix / ".lunar-qt-complete").write_text("qt6-base 6.4.2+dfsg-10 for i686-w64-mingw32\n"
                                               "time: @1300000000\n")
    return prefix


def link_map(qt, members=(), loads=()):
    """A GNU ld map in the C locale: archive members taken (archive, member) and files loaded."""
    lines = ["Archive member included to satisfy reference by file (symbol)", ""]
    for archive, member in members:
        lines += ["%s(%s)" % (archive, member), "                              CMakeFiles/x.dir/main.cpp.obj (f)"]
    lines += ["", "Discarded input sections", "", " .text          0x0000000000000000        0x0 %s" % qt,
              "", "Memory Configuration", "", "Linker script and memory map", ""]
    lines += ["LOAD %s" % path for path in loads]
    return "\n".join(lines) + "\n"
