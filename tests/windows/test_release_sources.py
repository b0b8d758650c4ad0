# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""SOURCES.txt (packaging/windows/release/sources.py): the system the archive was built on comes
from where it is recorded, and is left out where it is not."""

import pytest
from conftest import link_map

from release import debian, notices, sources


@pytest.mark.parametrize("text, name", [
    ('NAME="Debian GNU/Linux"\nPRETTY_NAME="Debian GNU/Linux 12 (bookworm)"\nVERSION_ID="12"\n',
     "Debian GNU/Linux 12 (bookworm)"),
    ("PRETTY_NAME='Debian GNU/Linux trixie/sid'\n", "Debian GNU/Linux trixie/sid"),
    ("PRETTY_NAME=Debian\n", "Debian"),
    ('NAME="Debian GNU/Linux"\n', None),
    ('PRETTY_NAME=""\n', None),
])
def test_the_system_by_its_os_release(tmp_path, text, name):
    (tmp_path / "os-release").write_text(text)
    assert sources.system_name([str(tmp_path / "none"), str(tmp_path / "os-release")]) == name


def test_no_os_release_no_system():
    assert sources.system_name(["/nonexistent/os-release"]) is None


@pytest.fixture
def release(qt, tmp_path, monkeypatch):
    (tmp_path / "link.map").write_text(link_map(qt, members=[(qt / "lib/libQt6Core.a", "qglobal.cpp.obj")],
                                                loads=["CMakeFiles/lunar-calendar.dir/app/main.cpp.obj"]))
    monkeypatch.setattr(debian, "source_of", lambda package: ("unused", []))
    return notices.Release(str(qt), str(tmp_path / "link.map"), None, version="1.0.3")


def rebuilding(text):
    """The paragraph on rebuilding the program, in one line."""
    return " ".join(text.split("Rebuilding the program\n----------------------\n", 1)[1].split("\n\n")[0].split())


@pytest.mark.parametrize("system, start", [
    ("Debian GNU/Linux 13 (trixie)",
     "On Debian GNU/Linux 13 (trixie), the system this archive was built on, in the program's sources, run"),
    (None, "In the program's sources, run"),
])
def test_the_system_only_where_known(release, system, start):
    paragraph = rebuilding(sources.sources(release, "i686", "", system))
    assert paragraph.startswith(start + " packaging/windows/build.sh (--arch i686).")
    assert "source package once and the program" in paragraph


@pytest.mark.parametrize("commit, line", [
    ("0123abc", "- The program: the project lunar-calendar at version 1.0.3, commit 0123abc, published with this"),
    ("", "- The program: the project lunar-calendar at version 1.0.3, published with this archive."),
])
def test_the_exact_sources(release, commit, line):
    text = sources.sources(release, "i686", commit)
    assert text.startswith("lunar-calendar 1.0.3 for Windows (i686): its sources, and how to rebuild and relink it\n")
    assert "\n  " + line + "\n" in text
    qt = " ".join(text.split("- Qt: ", 1)[1].split("\n\n")[0].split())
    assert qt == ("Debian's source package qt6-base 6.4.2+dfsg-10, its files qt6-base_6.4.2+dfsg-10.dsc, "
                  "qt6-base_6.4.2+dfsg.orig.tar.xz published beside this archive, and in Debian's archive "
                  "(apt-get source qt6-base=6.4.2+dfsg-10); the SHA-256 of its .dsc is 0123.")
    assert "dpkg-source -x qt6-base_6.4.2+dfsg-10.dsc qtbase (or take any qtbase 6.4.2 tree)" in " ".join(text.split())
