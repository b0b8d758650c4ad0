# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What the link map shows was linked (packaging/windows/release/linkmap.py): GNU ld's map read
for the archive members and files it took, a map in another form refused, and what was taken
sorted into Qt's modules, the third-party code in Qt, the compiler's libraries and the program."""

import pytest
from conftest import link_map

from release import ReleaseError
from release.linkmap import linked_parts, read_map, toolchain_part
from release.records import Record

QT = "/opt/qt"
GCC = "/usr/lib/gcc/x86_64-w64-mingw32/12-posix"
MINGW = "/usr/x86_64-w64-mingw32/lib"


def test_the_members_and_loaded_files_of_a_map(tmp_path):
    path = tmp_path / "lunar-calendar.map"
    path.write_text(link_map(QT, members=[(QT + "/lib/libQt6Core.a", "qglobal.cpp.obj"),
                                          (QT + "/lib/../lib/libQt6Gui.a", "qimage (copy).cpp.obj"),
                                          (GCC + "/libgcc.a", "_chkstk_ms.o")],
                             loads=["CMakeFiles/lunar-calendar.dir/app/main.cpp.obj", QT + "/lib/libQt6Core.a",
                                    QT + "/lib/objects-MinSizeRel/Gui_resources_1/.rcc/qrc_qpdf.cpp.obj"]))
    assert read_map(str(path)) == [
        (QT + "/lib/libQt6Core.a", "qglobal.cpp.obj"),
        (QT + "/lib/libQt6Gui.a", "qimage (copy).cpp.obj"),
        (GCC + "/libgcc.a", "_chkstk_ms.o"),
        ("CMakeFiles/lunar-calendar.dir/app/main.cpp.obj", None),
        (QT + "/lib/objects-MinSizeRel/Gui_resources_1/.rcc/qrc_qpdf.cpp.obj", None),
    ]


@pytest.mark.parametrize("text", [
    pytest.param("Archivelement eingebunden, um Referenz durch Datei (Symbol) zu erfüllen\n\n"
                 "/opt/qt/lib/libQt6Core.a(qglobal.cpp.obj)\n                  main.cpp.obj (qVersion)\n\n"
                 "Linkerskript und Speicherbelegung\n\nLOAD main.cpp.obj\n", id="in German"),
    pytest.param("", id="empty"),
    pytest.param("Linker script and memory map\n\n.text 0x401000 0x200\n", id="no LOAD line"),
])
def test_a_map_in_another_form_is_refused_saying_so(tmp_path, text):
    path = tmp_path / "lunar-calendar.map"
    path.write_text(text)
    with pytest.raises(ReleaseError, match="not in the form expected.*C locale"):
        read_map(str(path))


@pytest.mark.parametrize("path, part", [
    (GCC + "/libstdc++.a", "libstdc++"),
    (GCC + "/libsupc++.a", "libstdc++"),
    (GCC + "/libgcc_eh.a", "libgcc"),
    (GCC + "/crtbegin.o", "libgcc"),
    (MINGW + "/libwinpthread.a", "winpthreads"),
    (MINGW + "/libmingw32.a", "mingw-w64-crt"),
    (MINGW + "/crt2.o", "mingw-w64-crt"),
    ("/usr/lib/x86_64-linux-gnu/libc.a", None),
])
def test_the_compilers_libraries_by_their_place(path, part):
    assert toolchain_part(path) == part


def row(container, member, module, sources=()):
    return {"container": container, "member": member, "module": module, "sources": list(sources),
            "licences": [], "copyrights": []}


OBJECTS = {
    ("libQt6Core.a", "qglobal.cpp.obj"): [row("libQt6Core.a", "qglobal.cpp.obj", "Core")],
    ("libQt6Core.a", "qstring.cpp.obj"): [row("libQt6Core.a", "qstring.cpp.obj", "Core",
                                              ["src/3rdparty/sha1/sha1.cpp"])],
    ("libQt6BundledZLIB.a", "deflate.c.obj"): [row("libQt6BundledZLIB.a", "deflate.c.obj", "BundledZLIB",
                                                   ["src/3rdparty/zlib/src/deflate.c"])],
    ("objects/Gui_resources_1", ".rcc/qrc_qpdf.cpp.obj"): [row("objects/Gui_resources_1", ".rcc/qrc_qpdf.cpp.obj",
                                                               "Gui", ["src/3rdparty/icc/sRGB2014.icc"])],
    ("objects/QICOPlugin_init", "QICOPlugin_init/qico_init.cpp.obj"): [
        row("objects/QICOPlugin_init", "QICOPlugin_init/qico_init.cpp.obj", "qico")],
}
RECORDS = [Record("src/3rdparty/zlib", {"Id": "zlib"}), Record("src/3rdparty/sha1", {"Id": "sha1"}),
           Record("src/3rdparty/icc", {"Id": "icc-sRGB-color-profile", "Files": "sRGB2014.icc"})]


@pytest.mark.parametrize("inputs, expected", [
    pytest.param([(QT + "/lib/libQt6Core.a", "qglobal.cpp.obj"), (QT + "/lib/libQt6Core.a", "qstring.cpp.obj"),
                  ("CMakeFiles/lunar-calendar.dir/app/main.cpp.obj", None)],
                 [("sha1", "record"), ("lunar-calendar", "program"), ("qt-core", "qt-module")],
                 id="Qt Core and the code of a record in it, the program"),
    pytest.param([(QT + "/lib/libQt6BundledZLIB.a", "deflate.c.obj")], [("zlib", "record")],
                 id="a bundled library is its record's, no module"),
    pytest.param([(QT + "/lib/objects-MinSizeRel/Gui_resources_1/.rcc/qrc_qpdf.cpp.obj", None),
                  (QT + "/plugins/imageformats/objects-MinSizeRel/QICOPlugin_init/QICOPlugin_init/qico_init.cpp.obj",
                   None)],
                 [("icc-sRGB-color-profile", "record"), ("qt-gui", "qt-module"), ("qt-qico", "qt-module")],
                 id="object libraries' objects, in lib/ and in plugins/"),
    pytest.param([(QT + "/lib/libQt6Core.a", "qglobal.cpp.obj"), (GCC + "/libstdc++.a", "string-inst.o"),
                  (MINGW + "/libwinpthread.a", "thread.o"), (MINGW + "/crt2.o", None)],
                 [("libstdc++", "toolchain"), ("winpthreads", "toolchain"), ("mingw-w64-crt", "toolchain"),
                  ("qt-core", "qt-module")],
                 id="the compiler's libraries"),
    pytest.param([(QT + "/lib/libQt6Core.a", "qglobal.cpp.obj"), (QT + "/lib/libQt6Core.a", "new.cpp.obj"),
                  ("/usr/lib/libother.a", None)],
                 [("?/opt/qt/lib/libQt6Core.a(new.cpp.obj)", "unknown"), ("?/usr/lib/libother.a", "unknown"),
                  ("qt-core", "qt-module")],
                 id="what no component is known for"),
])
def test_what_was_linked_by_component(inputs, expected):
    parts = linked_parts(inputs, QT, OBJECTS, RECORDS)
    assert [(p.id, p.kind) for p in parts.values()] == expected


def test_a_component_says_where_it_came_in_three_times_at_most():
    inputs = [(QT + "/lib/libQt6Core.a", "qglobal.cpp.obj")] * 2 + [
        (QT + "/lib/libQt6Core.a", "qstring.cpp.obj")] + [("CMakeFiles/x.dir/%d.obj" % n, None) for n in range(5)]
    parts = linked_parts(inputs, QT, OBJECTS, RECORDS)
    assert parts["qt-core"].linked == [QT + "/lib/libQt6Core.a(qglobal.cpp.obj)",
                                       QT + "/lib/libQt6Core.a(qstring.cpp.obj)"]
    assert [r["member"] for r in parts["qt-core"].rows] == ["qglobal.cpp.obj", "qglobal.cpp.obj", "qstring.cpp.obj"]
    assert parts["lunar-calendar"].linked == ["CMakeFiles/x.dir/%d.obj" % n for n in range(3)]


def test_a_map_of_a_link_against_another_qt_is_refused():
    with pytest.raises(ReleaseError, match="names none of the static Qt's files"):
        linked_parts([("/elsewhere/lib/libQt6Core.a", "qglobal.cpp.obj")], QT, OBJECTS, RECORDS)
