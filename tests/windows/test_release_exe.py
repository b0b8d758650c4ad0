# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The release check's reading of a Windows program (packaging/windows/release/pe.py, with
Debian's pefile) and what it makes of it (exe.py): an icon's images from the images themselves,
in the resources and in an icon file, functions imported by name and by ordinal, resources named
by number and by string, the version information, a file that is no program. The program's own
faults are tests/windows_check_exe.sh's, on fixtures of their own; here a tiny program built with
the 32-bit MinGW tools."""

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


def icon_file(*images, count=None, past_end=0):
    """An .ico file of IMAGES, its entries saying COUNT images and each PAST_END bytes more."""
    offset = 6 + 16 * len(images)
    entries = b""
    for image in images:
        entries += struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image) + past_end, offset)
        offset += len(image)
    return struct.pack("<HHH", 0, 1, len(images) if count is None else count) + entries + b"".join(images)


def test_an_icon_files_images_as_the_images_say():
    assert pe.icon_file_images(icon_file(png(256, 256), bitmap(16, 16), png(32, 32, 8, 2)), "x.ico") == [
        (16, 16, 32), (32, 32, 24), (256, 256, 32)]


@pytest.mark.parametrize("data, error", [
    pytest.param(b"\0\0\1", "the icon file x.ico is 3 bytes, too short for its header", id="cut short in its header"),
    pytest.param(icon_file(bitmap(16, 16), count=9), "the icon file x.ico is not an icon directory of 9 entries",
                 id="more entries than it holds"),
    pytest.param(icon_file(png(16, 16), bitmap(32, 32), past_end=1),
                 "the icon file x.ico puts image 2 at bytes 71 to 112, past its end (111 bytes)",
                 id="an image cut short"),
    pytest.param(icon_file(b"GIF89a" + b"\0" * 20),
                 "image 1 of the icon file x.ico is neither a PNG image nor a bitmap", id="an image of another format"),
])
def test_an_icon_file_that_cannot_be_read_says_why(data, error):
    with pytest.raises(ReleaseError, match=re.escape(error)):
        pe.icon_file_images(data, "x.ico")


@pytest.mark.parametrize("name, system", [
    ("kernel32.dll", True), ("shell32.dll", True), ("winspool.drv", True), ("api-ms-win-core-synch-l1-2-0.dll", True),
    ("libstdc++-6.dll", False), ("qt6core.dll", False), ("kernel32x.dll", False),
])
def test_which_dlls_come_with_windows(name, system):
    assert exe.is_system_dll(name) is system


def need_mingw(*tools):
    for tool in tools:
        if not shutil.which(TOOLS + tool):
            pytest.skip("%s%s is missing (Debian packages gcc-mingw-w64-i686, binutils-mingw-w64-i686)" % (TOOLS, tool))


@pytest.fixture(scope="module")
def program(tmp_path_factory):
    """A program that imports ShellExecuteA and a function of another DLL by its ordinal only, with
    an icon named by a string, a manifest and data named by numbers, and version information."""
    need_mingw("gcc", "windres", "dlltool")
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
    (work / "app.rc").write_text('MAINICON ICON "icon.ico"\n1 24 "manifest.xml"\n2 10 "data.bin"\n' + VERSION_RC)

    def run(*command):
        subprocess.run(command, cwd=work, check=True, timeout=60)
    run(TOOLS + "dlltool", "-d", "ordinals.def", "-l", "libordinals.a", "-k")
    run(TOOLS + "windres", "app.rc", "-O", "coff", "-o", "app.o")
    run(TOOLS + "gcc", "-Os", "-mwindows", "-o", "program.exe", "main.c", "app.o", "-L.", "-lordinals", "-lshell32")
    return pe.Program(str(work / "program.exe"))


# Version information whose file and product versions differ in every number, with two string tables.
VERSION_RC = """1 VERSIONINFO
FILEVERSION 1,2,3,4
PRODUCTVERSION 5,6,65535,8
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904B0"
        BEGIN
            VALUE "FileVersion", "1.2.3.4"
            VALUE "LegalCopyright", "Copyright (C) the fixture's authors; see NOTICES.txt."
        END
        BLOCK "041904B0"
        BEGIN
            VALUE "ProductName", "the fixture"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1200
    END
END
"""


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


def test_the_version_information(program):
    assert pe.version_information(program.resources, 1) == pe.Version((1, 2, 3, 4), (5, 6, 65535, 8), {
        "FileVersion": "1.2.3.4", "LegalCopyright": "Copyright (C) the fixture's authors; see NOTICES.txt.",
        "ProductName": "the fixture"})


def signature_lost(data):
    return data.replace(struct.pack("<I", pe.FIXED_SIGNATURE), b"\0" * 4)


def string_file_info_too_long(data):
    # Its length, the first field of a block, six bytes before its key.
    start = data.index("StringFileInfo".encode("utf-16-le")) - 6
    return data[:start] + b"\xff\xff" + data[start + 2:]


@pytest.mark.parametrize("damage, error", [
    pytest.param(lambda data: None, "no version information 1 (RT_VERSION) among the resources", id="none"),
    pytest.param(lambda data: data[:40], "the version information is damaged at byte 0", id="cut short"),
    pytest.param(signature_lost, "the version information 1 has no fixed part (VS_FIXEDFILEINFO)",
                 id="no fixed part"),
    pytest.param(string_file_info_too_long, "the version information is damaged at byte 92",
                 id="a block longer than the one it is in"),
])
def test_version_information_that_cannot_be_read_says_why(program, damage, error):
    data = damage(program.resources[(pe.RT_VERSION, 1)])
    with pytest.raises(ReleaseError, match=re.escape(error)):
        pe.version_information({} if data is None else {(pe.RT_VERSION, 1): data}, 1)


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
