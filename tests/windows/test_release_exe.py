# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The release check's reading of a Windows program (packaging/windows/release/pe.py, with
Debian's pefile) and what it makes of it (exe.py): an icon's images from the images themselves,
functions imported by name and by ordinal, resources named by number and by string, a file that
is no program. The program's own faults are tests/windows_check_exe.sh's, on
fixtures of their own; here a tiny program built with the 32-bit MinGW tools."""

import re
import shutil
import struct
import subprocess
import zipfile

import pytest

from release import ReleaseError, exe, pe

pytest.importorskip("pefile", reason="Python's pefile is missing (Debian package python3-pefile)")

TOOLS = "i686-w64-mingw32-"
PNG = pe.PNG_SIGNATURE


def png(width, height, depth=8, colour=6):
    return PNG + struct.pack(">I4sIIBB", 13, b"IHDR", width, height, depth, colour) + b"\0" * 7


def bitmap(width, height, bits=32):
    # A BITMAPINFOHEADER: its height counts the colour and the mask bitmaps.
    return struct.pack("<IiiHH", 40, width, 2 * height, 1, bits) + b"\0" * 24


def group(*ids, kind=1):
    entries = b"".join(struct.pack("<BBBBHHIH", 0, 0, 0, 0, 1, 32, 0, image_id) for image_id in ids)
    return struct.pack("<HHH", 0, kind, len(ids)) + entries


@pytest.mark.parametrize("resources, images", [
    pytest.param({(14, "MAINICON"): group(2, 1), (3, 1): bitmap(16, 16), (3, 2): png(256, 256)},
                 [(16, 16, 32), (256, 256, 32)], id="a bitmap and a PNG, smallest first"),
    pytest.param({(14, "MAINICON"): group(1, 2), (3, 1): bitmap(48, 48, 8), (3, 2): png(32, 32, 8, 2)},
                 [(32, 32, 24), (48, 48, 8)], id="an 8-bit bitmap and an RGB PNG without alpha"),
])
def test_an_icons_images_as_the_images_say(resources, images):
    assert pe.icon_images(resources, "MAINICON") == images


@pytest.mark.parametrize("resources, error", [
    pytest.param({}, "no icon MAINICON (RT_GROUP_ICON) among the resources", id="no group"),
    pytest.param({(14, "MAINICON"): group(1, 2), (3, 1): bitmap(16, 16)},
                 "the icon MAINICON names image 2, which is not among the resources (RT_ICON)", id="an image missing"),
    pytest.param({(14, "MAINICON"): group(1, kind=2), (3, 1): bitmap(16, 16)},
                 "the icon group MAINICON is not an icon directory of 1 entries", id="a cursor's directory"),
    pytest.param({(14, "MAINICON"): group(1)[:-2]}, "not an icon directory", id="cut short"),
    pytest.param({(14, "MAINICON"): group(1), (3, 1): b"GIF89a" + b"\0" * 20},
                 "icon image 1 is neither a PNG image nor a bitmap", id="an image of another format"),
])
def test_an_icon_that_cannot_be_read_says_why(resources, error):
    with pytest.raises(ReleaseError, match=re.escape(error)):
        pe.icon_images(resources, "MAINICON")


@pytest.mark.parametrize("name, system", [
    ("kernel32.dll", True), ("shell32.dll", True), ("winspool.drv", True), ("api-ms-win-core-synch-l1-2-0.dll", True),
    ("libstdc++-6.dll", False), ("qt6core.dll", False), ("kernel32x.dll", False),
])
def test_which_dlls_come_with_windows(name, system):
    assert exe.is_system_dll(name) is system


@pytest.fixture(scope="module")
def program(tmp_path_factory):
    """A program that imports ShellExecuteA and a function of another DLL by its ordinal only, with
    an icon named by a string and a manifest and data named by numbers."""
    for tool in ("gcc", "windres", "dlltool"):
        if not shutil.which(TOOLS + tool):
            pytest.skip("%s%s is missing (Debian packages gcc-mingw-w64-i686, binutils-mingw-w64-i686)" % (TOOLS, tool))
    work = tmp_path_factory.mktemp("program")
    (work / "main.c").write_text(
        "#include <windows.h>\n#include <shellapi.h>\n"
        "int __stdcall hidden(void);\n"
        "int WINAPI WinMain(HINSTANCE a, HINSTANCE b, LPSTR c, int d)\n"
        "{ ShellExecuteA(0, \"open\", \"http://x.example\", 0, 0, SW_SHOWNORMAL); return hidden(); }\n")
    (work / "ordinals.def").write_text("LIBRARY ordinals.dll\nEXPORTS\nhidden@0 @7 NONAME\n")
    (work / "icon.ico").write_bytes(struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, 64, 22)
                                    + bitmap(16, 16) + b"\0" * 24)
    (work / "manifest.xml").write_text("<assembly/>\n")
    (work / "data.bin").write_bytes(b"the data\n")
    (work / "app.rc").write_text('MAINICON ICON "icon.ico"\n1 24 "manifest.xml"\n2 10 "data.bin"\n')

    def run(*command):
        subprocess.run(command, cwd=work, check=True, timeout=60)
    run(TOOLS + "dlltool", "-d", "ordinals.def", "-l", "libordinals.a", "-k")
    run(TOOLS + "windres", "app.rc", "-O", "coff", "-o", "app.o")
    run(TOOLS + "gcc", "-Os", "-mwindows", "-o", "program.exe", "main.c", "app.o", "-L.", "-lordinals", "-lshell32")
    return pe.Program(str(work / "program.exe"))


def test_the_programs_kind_and_subsystem(program):
    assert (program.kind(), program.subsystem) == ("PE32 (i386)", 2)


def test_imports_by_name_and_by_ordinal(program):
    assert program.imports["shell32.dll"] == ["ShellExecuteA"]
    assert program.imports["ordinals.dll"] == ["#7"]
    assert "kernel32.dll" in program.imports


def test_resources_by_number_and_by_string(program):
    assert program.resources[(pe.RT_MANIFEST, 1)] == b"<assembly/>\n"
    assert program.resources[(pe.RT_RCDATA, 2)] == b"the data\n"
    assert pe.icon_images(program.resources, "MAINICON") == [(16, 16, 32)]


@pytest.mark.parametrize("data", [b"", b"MZ but no program\n", b"MZ" + b"\0" * 58 + struct.pack("<I", 64) + b"NE\0\0"])
def test_a_file_that_is_no_program(tmp_path, data):
    (tmp_path / "x.exe").write_bytes(data)
    with pytest.raises(ReleaseError, match="x.exe is not a Windows executable: "):
        pe.Program(str(tmp_path / "x.exe"))


def only_the_program(path):
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("app/lunar-calendar.exe", b"MZ")


@pytest.mark.parametrize("make, failure", [
    (None, "no archive "),
    (lambda path: path.write_bytes(b"PK but no zip"), " is not a zip archive"),
    (only_the_program,
     "the archive lacks LICENSE.txt THIRD-PARTY-NOTICES.txt SOURCES.txt (it holds: app/lunar-calendar.exe)"),
])
def test_an_archive_that_is_not_the_one_that_goes_out(tmp_path, make, failure):
    archive = tmp_path / "program.zip"
    if make:
        make(archive)
    results = exe.check_archive(str(archive), str(tmp_path / "program.exe"), "qtbase_ru.qm", "map", "qt")
    assert len(results) == 1 and not results[0][0] and failure in results[0][1], results
