# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The zip that goes out (packaging/windows/release/archive.py, through the command line): the
same files make the same bytes whatever their times and the clock, names in order, text files
with Windows' line ends, the program executable."""

import os
import subprocess
import sys
import zipfile

import pytest
from conftest import ROOT

EPOCH = 1300000000  # 2011-03-13 07:06:40 UTC


def release(*args):
    return subprocess.run([sys.executable, str(ROOT / "packaging/windows/release"), *map(str, args)],
                          capture_output=True, text=True, timeout=30)


@pytest.fixture
def files(tmp_path):
    (tmp_path / "lunar-calendar.exe").write_bytes(b"MZ\x90\x00program\n")
    (tmp_path / "LICENSE").write_text("MIT License\n\nline two\r\nline three\n")
    (tmp_path / "SOURCES.txt").write_text("sources\n")
    return tmp_path


def make(files, out, epoch=EPOCH):
    done = release("archive", "--epoch", epoch, "--out", out, "app/SOURCES.txt=%s" % (files / "SOURCES.txt"),
                   "app/lunar-calendar.exe=%s" % (files / "lunar-calendar.exe"),
                   "app/LICENSE.txt=%s" % (files / "LICENSE"))
    assert done.returncode == 0, done.stderr
    return out.read_bytes()


def test_the_same_files_make_the_same_zip(files, tmp_path):
    first = make(files, tmp_path / "one.zip")
    for path in files.iterdir():
        os.utime(path, (EPOCH + 86400, EPOCH + 86400))
    assert make(files, tmp_path / "two.zip") == first
    assert make(files, tmp_path / "three.zip", EPOCH + 60) != first, "the time given is in the zip"
    assert not list(tmp_path.glob("*.partial"))


@pytest.mark.parametrize("name, data, mode", [
    ("app/LICENSE.txt", b"MIT License\r\n\r\nline two\r\nline three\r\n", 0o100644),
    ("app/SOURCES.txt", b"sources\r\n", 0o100644),
    ("app/lunar-calendar.exe", b"MZ\x90\x00program\n", 0o100755),
])
def test_each_entry(files, tmp_path, name, data, mode):
    make(files, tmp_path / "out.zip")
    with zipfile.ZipFile(tmp_path / "out.zip") as archive:
        assert archive.namelist() == ["app/LICENSE.txt", "app/SOURCES.txt", "app/lunar-calendar.exe"]
        info = archive.getinfo(name)
        assert archive.read(name) == data
        assert info.external_attr >> 16 == mode
        assert info.date_time == (2011, 3, 13, 7, 6, 40)
        assert info.extra == b""


@pytest.mark.parametrize("entries", [["app/a.txt"], ["app/a.txt=x", "app/a.txt=y"]])
def test_entries_each_name_once_with_a_file(tmp_path, entries):
    done = release("archive", "--epoch", EPOCH, "--out", tmp_path / "out.zip", *entries)
    assert done.returncode == 1 and "each entry of the archive is NAME=FILE" in done.stderr
    assert not (tmp_path / "out.zip").exists()
