# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""packaging/windows/release/buildpaths.py: a built Qt that names a folder of the machine that built
it, in a text file, inside a binary or as a link's target, is found, with the file and the folder;
one that names none passes."""

import os

import pytest

from release import buildpaths, cli

CACHE = "/home/builder/.cache/lunar-calendar-windows"
SOURCE = CACHE + "/src/qt6-base-6.8.2+dfsg-9+deb13u2"


@pytest.fixture
def prefix(tmp_path):
    """A small installed Qt that names no build folder: a placeholder prefix and relative paths."""
    qt = tmp_path / "qt"
    (qt / "lib" / "cmake" / "Qt6").mkdir(parents=True)
    (qt / "lib" / "Qt6Core.prl").write_text("QMAKE_PRL_TARGET = libQt6Core.a\n")
    (qt / "lib" / "cmake" / "Qt6" / "qt.toolchain.cmake").write_text(
        'set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/../../../toolchain.cmake")\n')
    (qt / "lib" / "libQt6Core.a").write_bytes(b"!<arch>\n\0\0qtbase/src/corelib/global/qglobal.cpp\0\xff")
    return qt


@pytest.mark.parametrize("spoil, file, folder", [
    pytest.param(lambda qt: (qt / "lib" / "Qt6Core.prl").write_text("QMAKE_PRL_BUILD_DIR = %s/build/x/src/corelib\n" % CACHE),
                 "lib/Qt6Core.prl", CACHE, id="the build tree in a .prl file"),
    pytest.param(lambda qt: (qt / "lib" / "libQt6Core.a").write_bytes(
                     b"!<arch>\n\0" + (SOURCE + "/src/corelib/global/qglobal.cpp").encode() + b"\0\xff"),
                 "lib/libQt6Core.a", SOURCE, id="the source folder in a library's strings"),
    pytest.param(lambda qt: os.symlink(SOURCE + "/LICENSES", qt / "LICENSES"), "LICENSES", SOURCE,
                 id="a link to the source folder"),
])
def test_a_build_folder_named_anywhere_is_found(prefix, spoil, file, folder):
    assert buildpaths.found(str(prefix), [SOURCE, CACHE]) == []
    spoil(prefix)
    assert (file, folder) in buildpaths.found(str(prefix), [SOURCE, CACHE])


def test_the_command_names_each_file_and_fails(prefix, capsys):
    (prefix / "lib" / "Qt6Core.prl").write_text("QMAKE_PRL_BUILD_DIR = %s/build\n" % CACHE)
    assert cli.main(["build-paths", "--prefix", str(prefix), CACHE, SOURCE]) == 1
    assert "FAIL: lib/Qt6Core.prl names the build machine's folder %s" % CACHE in capsys.readouterr().out
    (prefix / "lib" / "Qt6Core.prl").write_text("QMAKE_PRL_TARGET = libQt6Core.a\n")
    assert cli.main(["build-paths", "--prefix", str(prefix), CACHE, SOURCE]) == 0
