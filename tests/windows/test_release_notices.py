# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""THIRD-PARTY-NOTICES.txt and its check (packaging/windows/release/notices.py) on a small static
Qt's legal folder and link map: every component and licence text there, the program's licence
named from its LICENSE, Qt's translation's from its package's copyright file, and a notice or a
licence text that is missing named by the check. dpkg's answers are the fixture's own."""

import pytest
from conftest import ROOT, link_map

from release import ReleaseError, debian, notices

ROOT_LICENCE = ROOT / "LICENSE"

# REUSE-IgnoreStart: the fixtures' licences are theirs, not this file's.
MIT_TEXT = """MIT License

Copyright (c) <year> <copyright holders>

Permission is hereby granted, free of charge, to any person obtaining a copy of this software.
THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND.
"""
TRANSLATIONS = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2017-2021 The Qt Company Ltd.
License: %s

Files: debian/*
Copyright: 2021 A packager
License: LGPL-2.1

License: %s
 The licence of the translations, as Debian's copyright file gives it.
"""
# REUSE-IgnoreEnd


@pytest.fixture
def licences(tmp_path):
    folder = tmp_path / "LICENSES"
    folder.mkdir()
    (folder / "MIT.txt").write_text(MIT_TEXT)
    (folder / "Zlib.txt").write_text("zlib License\n\nThis software is provided 'as-is'.\n")
    return folder


@pytest.mark.parametrize("text, spdx", [
    (MIT_TEXT.replace("<year> <copyright holders>", "2011-2026 The Lunar Calendar developers"), "MIT"),
    (MIT_TEXT.replace("\n", "\r\n").replace("software.\n", "software.\n\n"), "MIT"),
    ("zlib License\nThis software is provided 'as-is'.", "Zlib"),
])
def test_the_programs_licence_is_named_by_the_text_of_its_licence_file(tmp_path, licences, text, spdx):
    (tmp_path / "LICENSE").write_text(text)
    assert notices.licence_of_text(str(tmp_path / "LICENSE"), str(licences)) == spdx


def test_a_licence_file_of_no_known_text_is_refused(tmp_path, licences):
    (tmp_path / "LICENSE").write_text(MIT_TEXT.replace("free of charge", "for a fee"))
    with pytest.raises(ReleaseError, match="none of the licence texts"):
        notices.licence_of_text(str(tmp_path / "LICENSE"), str(licences))


def test_the_projects_own_licence_is_named():
    assert notices.licence_of_text(str(ROOT_LICENCE)) == "MIT"


@pytest.fixture
def program(qt, tmp_path, monkeypatch):
    """The program as linked with the fixture Qt: its map, and Qt's translation as a package of
    the build machine's (dpkg's answers stand in)."""
    (tmp_path / "link.map").write_text(link_map(qt, members=[(qt / "lib/libQt6Core.a", "qglobal.cpp.obj"),
                                                             (qt / "lib/libQt6BundledZLIB.a", "deflate.c.obj")],
                                                loads=["CMakeFiles/lunar-calendar.dir/app/main.cpp.obj"]))
    (tmp_path / "qtbase_ru.qm").write_bytes(b"\x3c\xb8\x64\x18")

    def translations(licence):
        (tmp_path / "copyright").write_text(TRANSLATIONS % (licence, licence))
    translations("GPL-3 with Qt-1.0 exception")
    monkeypatch.setattr(debian, "owner", lambda path: "qt6-translations-l10n")
    monkeypatch.setattr(debian, "version", lambda package: "6.4.2-1")
    monkeypatch.setattr(debian, "copyright_file", lambda package: (
        "Debian's copyright file of %s" % package, str(tmp_path / "copyright")))

    def release():
        return notices.Release(str(qt), str(tmp_path / "link.map"), str(tmp_path / "qtbase_ru.qm"),
                               str(ROOT_LICENCE), "1.0.3")
    release.translations = translations
    return release


def section(text, cid):
    """The lines of one component's notice."""
    lines = text.splitlines()
    start = lines.index(next(line for line in lines if line.startswith("[%s] " % cid)))
    end = next((n for n in range(start + 1, len(lines)) if not lines[n].startswith("    ")), len(lines))
    return lines[start:end]


def test_the_notices_list_every_component_with_its_licence_and_texts(program, tmp_path):
    text = notices.notices(program(), "i686")
    assert text.startswith("lunar-calendar 1.0.3 for Windows (i686): third-party notices\n")
    assert "lunar-calendar.exe is the lunar planting calendar, under the MIT licence (LICENSE.txt)" in text
    assert [line for line in text.splitlines() if line[:4].strip().rstrip(".").isdigit()] == [
        "  1. lunar-calendar, the program itself, 1.0.3",
        "  2. Qt Core, 6.4.2, built from Debian's source package qt6-base 6.4.2+dfsg-10",
        "  3. Data Compression Library (zlib), 1.2.13",
        "  4. Qt's Russian translation (qtbase_ru.qm), 6.4.2-1 (Debian package qt6-translations-l10n)",
    ]
    assert section(text, "lunar-calendar") == [
        "[lunar-calendar] lunar-calendar, the program itself", "    Version: 1.0.3", "    Licence: MIT",
        "    Licence text: LICENSE.txt (below)"]
    assert section(text, "qt-translation-ru")[2:] == [
        "    Licence: GPL-3.0-only WITH Qt-GPL-exception-1.0, as Debian's copyright file says",
        "    Licence text: Debian's copyright file of qt6-translations-l10n (below)",
        "    Licence text: Qt's source: LICENSES/GPL-3.0-only.txt (below)",
        "    Licence text: Qt's source: LICENSES/Qt-GPL-exception-1.0.txt (below)"]
    assert section(text, "qt-core")[2:] == [
        "    Licence: LGPL-3.0-only; of the licences Qt offers it under (its commercial licence among them),",
        "        the program uses it under this",
        "    Copyright (C) 2016 The Qt Company Ltd.",
        "    Licence text: Qt's source: LICENSES/LGPL-3.0-only.txt (below)",
        "    Licence text: Qt's source: LICENSES/GPL-3.0-only.txt (below)"]
    for title in ("LICENSE.txt", "Qt's source: LICENSES/GPL-3.0-only.txt", "Qt's source: src/3rdparty/zlib/LICENSE",
                  "Debian's copyright file of qt6-translations-l10n"):
        assert text.count("\n---- %s ----\n" % title) == 1, "each licence text once: " + title
    assert notices.check(program(), written(tmp_path, text)) == []


def test_a_translation_licence_spdx_does_not_name_is_given_in_debians_words(program):
    program.translations("GPL-3 with Unknown-2.0 exception")
    text = notices.notices(program(), "i686")
    assert section(text, "qt-translation-ru")[2:] == [
        "    Licence: GPL-3 with Unknown-2.0 exception, as Debian's copyright file says",
        "    Licence text: Debian's copyright file of qt6-translations-l10n (below)"]


def written(tmp_path, text):
    (tmp_path / "THIRD-PARTY-NOTICES.txt").write_text(text)
    return str(tmp_path / "THIRD-PARTY-NOTICES.txt")


def without(text, start):
    """The notices less one component's notice: from the line beginning with 'start' to the blank
    line that ends it."""
    out, skip = [], False
    for line in text.splitlines():
        skip = line.startswith(start) or (skip and line != "")
        if not skip:
            out.append(line)
    return "\n".join(out) + "\n"


@pytest.mark.parametrize("spoil, failure", [
    (lambda t: without(t, "[zlib] "), "Data Compression Library (zlib) (zlib) is linked into the program"),
    (lambda t: t.replace("use it freely.", ""), "the licence text Qt's source: src/3rdparty/zlib/LICENSE of "
                                                "Data Compression Library (zlib) (zlib) is missing"),
    (lambda t: without(t, "[qt-translation-ru] "), "Qt's Russian translation (qtbase_ru.qm) (qt-translation-ru) "
                                                        "is linked into the program (the program's own resources"),
])
def test_the_check_names_a_missing_notice_or_licence_text(program, tmp_path, spoil, failure):
    text = spoil(notices.notices(program(), "i686"))
    failures = notices.check(program(), written(tmp_path, text))
    assert len(failures) == 1 and failures[0].startswith(failure), failures


def test_what_no_component_is_known_for_stops_the_notices(program, qt, tmp_path):
    (tmp_path / "link.map").write_text(link_map(qt, members=[(qt / "lib/libQt6Core.a", "qunknown.cpp.obj")],
                                                loads=["CMakeFiles/lunar-calendar.dir/app/main.cpp.obj"]))
    with pytest.raises(ReleaseError, match=r"(?s)no notice can be derived.*libQt6Core.a\(qunknown.cpp.obj\)"):
        notices.notices(program(), "i686")
