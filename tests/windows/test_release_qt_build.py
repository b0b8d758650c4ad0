# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What the release tool records when the static Qt is built (packaging/windows/release/records.py
and qtbuild.py): Qt's attribution records as Qt writes them, the notices at the head of Qt's own
files, and objects.jsonl from a tiny CMake and Ninja project laid out as Qt's build is, configured
with the file API's query and built here."""

import shutil
import subprocess

import pytest
from conftest import LICENCE_TAG

from release import ReleaseError, qtbuild
from release.records import Record, licence_texts_of, read_json, records_in

# REUSE-IgnoreStart: the fixtures' licences and copyright lines are theirs, not this file's.


@pytest.mark.parametrize("text, expected", [
    pytest.param('{"Id": "md4c", "Name": "MD4C", "Copyright": "Copyright © 2016-2020 Martin Mitáš\n'
                 'Copyright © 2020 Qt"}',
                 [("md4c", "MD4C", ["Copyright © 2016-2020 Martin Mitáš", "Copyright © 2020 Qt"])],
                 id="a line break inside a string, as in Qt's own files"),
    pytest.param('[{"Id": "sha1", "Name": "SHA-1", "Copyright": ["(C) 2001 one", "(C) 2002 two"]},'
                 ' {"Id": "md5", "Name": "MD5"}]',
                 [("sha1", "SHA-1", ["(C) 2001 one", "(C) 2002 two"]), ("md5", "MD5", [])],
                 id="a list of records, copyright lines as a list"),
    pytest.param('{"Name": "no id"}', [("src/3rdparty/x", "no id", [])], id="no Id: the folder names it"),
])
def test_attribution_records_are_read_as_qt_writes_them(tmp_path, text, expected):
    (tmp_path / "qt_attribution.json").write_text(text, encoding="utf-8")
    records = [Record("src/3rdparty/x", fields) for fields in read_json(tmp_path / "qt_attribution.json")]
    assert [(r.id, r.name, r.copyright) for r in records] == expected


@pytest.mark.parametrize("fields, path, covered", [
    ({}, "src/3rdparty/zlib/src/deflate.c", True),
    ({}, "src/3rdparty/zlibextra/x.c", False),
    ({"Files": "sha1.cpp, sha1.h"}, "src/3rdparty/zlib/sha1.h", True),
    ({"Files": "sha1.cpp, sha1.h"}, "src/3rdparty/zlib/md5.h", False),
    ({"Files": ["src", "doc"]}, "src/3rdparty/zlib/src/inflate.c", True),
    ({"Path": "src"}, "src/3rdparty/zlib/srcs.c", False),
])
def test_a_record_covers_its_folder_or_the_files_it_names(fields, path, covered):
    assert Record("src/3rdparty/zlib", fields).covers(path) is covered


def test_the_licence_files_a_record_names_and_those_they_refer_to(tmp_path):
    folder = tmp_path / "src/3rdparty/freetype"
    (folder / "docs").mkdir(parents=True)
    (folder / "qt_attribution.json").write_text('{"Id": "freetype", "LicenseFiles": ["LICENSE.txt", "gone.txt"]}')
    (folder / "LICENSE.txt").write_text("Under `docs/FTL.TXT' or 'docs/GPLv2.TXT', see also `docs/README'.\n")
    (folder / "docs/FTL.TXT").write_text("FTL\n")
    (folder / "docs/GPLv2.TXT").write_text("GPL\n")
    (folder / "docs/README").write_text("not a licence\n")
    assert [r.folder for r in records_in(tmp_path)] == ["src/3rdparty/freetype"]
    assert licence_texts_of(records_in(tmp_path)[0], tmp_path) == [
        "src/3rdparty/freetype/LICENSE.txt", "src/3rdparty/freetype/docs/FTL.TXT", "src/3rdparty/freetype/docs/GPLv2.TXT"]
    assert qtbuild.licence_files(tmp_path) == licence_texts_of(records_in(tmp_path)[0], tmp_path)


@pytest.mark.parametrize("head, licences, copyrights", [
    (["// Copyright (C) 2016 The Qt Company Ltd.", "// %s: LicenseRef-Qt-Commercial OR LGPL-3.0-only" % LICENCE_TAG],
     ["LicenseRef-Qt-Commercial OR LGPL-3.0-only"], ["Copyright (C) 2016 The Qt Company Ltd."]),
    (["/* Copyright (C) 2013 Intel Corporation. */", "/* %s: BSD-3-Clause */" % LICENCE_TAG],
     ["BSD-3-Clause"], ["Copyright (C) 2013 Intel Corporation."]),
    (["#include <x.h>"] * 30 + ["// %s: MIT" % LICENCE_TAG], [], []),
])
def test_the_notices_at_the_head_of_qts_own_files(tmp_path, head, licences, copyrights):
    path = tmp_path / "file.cpp"
    path.write_text("\n".join(head) + "\nint x;\n")
    assert qtbuild.header_notices(str(path)) == (licences, copyrights)


# --- objects.jsonl, from a tiny build -------------------------------------------------------------

HEADER = "// Copyright (C) 2016 The Qt Company Ltd.\n// %s: %%s\n" % LICENCE_TAG
PROJECT = {
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.21)
project(tinyqt C CXX)
add_library(Core STATIC corelib/qglobal.cpp)
# a header written at configure time, which no build step makes (as Qt's qconfig.h)
configure_file(corelib/qconfig.h.in qconfig.h)
target_include_directories(Core PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
add_library(BundledZLIB STATIC 3rdparty/zlib/src/deflate.c)
add_library(Gui STATIC gui/qimage.cpp)
# rcc's resources: a generated source, and an object library of its own
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/.rcc/qrc_qpdf.cpp
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/gui/qpdf.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/.rcc/qrc_qpdf.cpp
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gui/qpdf.cpp.in ${CMAKE_CURRENT_SOURCE_DIR}/3rdparty/icc/sRGB2014.icc)
add_library(Gui_resources_1 OBJECT ${CMAKE_CURRENT_BINARY_DIR}/.rcc/qrc_qpdf.cpp)
add_library(QICOPlugin STATIC plugins/ico/main.cpp)
add_library(QICOPlugin_init OBJECT plugins/ico/init.cpp)
set_target_properties(Core PROPERTIES OUTPUT_NAME Qt6Core)
set_target_properties(BundledZLIB PROPERTIES OUTPUT_NAME Qt6BundledZLIB)
set_target_properties(Gui PROPERTIES OUTPUT_NAME Qt6Gui)
set_target_properties(QICOPlugin PROPERTIES OUTPUT_NAME qico)
# a tool of the build, linked into no program
add_executable(tool tool/main.cpp)
""",
    "corelib/qglobal.cpp": HEADER % "LGPL-3.0-only" + '#include "qglobal.h"\n#include "qconfig.h"\n'
                           'int qVersion() { return QT_VERSION + QT_FEATURES; }\n',
    "corelib/qconfig.h.in": "#define QT_FEATURES 1\n",
    "corelib/qglobal.h": HEADER % "BSD-3-Clause" + "#define QT_VERSION 6\n",
    "3rdparty/zlib/qt_attribution.json": '{"Id": "zlib", "Name": "zlib"}',
    "3rdparty/zlib/src/deflate.c": '#include "zlib.h"\nint deflate(void) { return Z_OK; }\n',
    "3rdparty/zlib/src/zlib.h": "#define Z_OK 0\n",
    "3rdparty/icc/qt_attribution.json": '{"Id": "icc", "Name": "sRGB profile", "Files": "sRGB2014.icc"}',
    "3rdparty/icc/sRGB2014.icc": "profile\n",
    "gui/qimage.cpp": HEADER % "GPL-3.0-only" + "int image;\n",
    "gui/qpdf.cpp.in": HEADER % "MIT" + "int pdf;\n",
    "plugins/ico/main.cpp": HEADER % "GPL-2.0-only" + "int ico;\n",
    "plugins/ico/init.cpp": HEADER % "Apache-2.0" + "int ico_init;\n",
    "tool/main.cpp": HEADER % "GPL-3.0-only" + "int main() { return 0; }\n",
}
QT_COPYRIGHT = ["Copyright (C) 2016 The Qt Company Ltd."]
EXPECTED_ROWS = [
    {"container": "libQt6BundledZLIB.a", "member": "deflate.c.o", "module": "BundledZLIB",
     "sources": ["3rdparty/zlib/src/deflate.c", "3rdparty/zlib/src/zlib.h"], "licences": [], "copyrights": []},
    {"container": "libQt6Core.a", "member": "qglobal.cpp.o", "module": "Core", "sources": [],
     "licences": ["BSD-3-Clause", "LGPL-3.0-only"], "copyrights": QT_COPYRIGHT},
    {"container": "libQt6Gui.a", "member": "qimage.cpp.o", "module": "Gui", "sources": [],
     "licences": ["GPL-3.0-only"], "copyrights": QT_COPYRIGHT},
    {"container": "libqico.a", "member": "main.cpp.o", "module": "qico", "sources": [],
     "licences": ["GPL-2.0-only"], "copyrights": QT_COPYRIGHT},
    {"container": "objects/Gui_resources_1", "member": ".rcc/qrc_qpdf.cpp.o", "module": "Gui",
     "sources": ["3rdparty/icc/sRGB2014.icc"], "licences": ["MIT"], "copyrights": QT_COPYRIGHT},
    {"container": "objects/QICOPlugin_init", "member": "plugins/ico/init.cpp.o", "module": "qico", "sources": [],
     "licences": ["Apache-2.0"], "copyrights": QT_COPYRIGHT},
]

# REUSE-IgnoreEnd


@pytest.fixture(scope="module")
def project(tmp_path_factory):
    """The tiny project, configured with the file API's query and built: (source, build)."""
    for tool in ("cmake", "ninja", "cc", "c++"):
        if not shutil.which(tool):
            pytest.skip("%s is missing" % tool)
    tmp_path = tmp_path_factory.mktemp("project")
    source, build = tmp_path / "source", tmp_path / "build"
    for name, text in PROJECT.items():
        (source / name).parent.mkdir(parents=True, exist_ok=True)
        (source / name).write_text(text)
    build.mkdir()
    qtbuild.write_query(str(build))
    for command in (["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=MinSizeRel"],
                    ["ninja", "-C", build]):
        done = subprocess.run(command, capture_output=True, text=True, timeout=120)
        assert done.returncode == 0, done.stdout + done.stderr
    return str(source), str(build)


def test_objects_of_static_and_object_libraries_with_their_sources(project):
    rows = qtbuild.object_rows(*project)
    assert rows == EXPECTED_ROWS, "in the order of their archives and members"
    # As objects.jsonl holds them: one JSON object a line, its keys in this order.
    assert list(rows[0]) == ["container", "member", "module", "sources", "licences", "copyrights"]


def test_objects_need_the_file_api_query_before_configuring(project, tmp_path):
    with pytest.raises(ReleaseError, match="CMake wrote no file API reply"):
        qtbuild.object_rows(project[0], str(tmp_path))
