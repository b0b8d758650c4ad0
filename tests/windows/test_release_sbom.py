# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The bill of materials beside each release file (packaging/windows/release/sbom.py), made of a
small static Qt's records and link map: valid against SPDX 2.3's JSON schema, its licence
identifiers on SPDX's list (as Debian's reuse package carries it), every component of the notices
in it and nothing else, the release file's SHA-256, the same bytes from two builds; Qt's part from
Qt's own bill of materials (tag:value) where the static Qt has one; and each fault the check is
for, named. dpkg's answers are the fixture's own."""

import hashlib
import json
import os
import re
import uuid

import jsonschema
import pytest
from conftest import ROOT, link_map

from release import ReleaseError, cli, debian, notices, sbom

# REUSE-IgnoreStart: the fixtures' copyright files and bill of materials are Debian's and Qt's.
TRANSLATIONS = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2017-2021 The Qt Company Ltd.
License: GPL-3 with Qt-1.0 exception

Files: debian/*
Copyright: 2021 A packager
License: LGPL-2.1

License: GPL-3 with Qt-1.0 exception
 The licence of the translations.
"""
MINGW = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2009-2016 the mingw-w64 project
License: ZPL-2.1

Files: mingw-w64-crt/crt/*
Copyright: public-domain
License: public-domain

Files: mingw-w64-crt/gdtoa/*
Copyright: 1997-2001 Lucent Technologies
License: Lucent
 Permission to use, copy, modify, and distribute this software
 .
 LUCENT DISCLAIMS ALL WARRANTIES.

Files: mingw-w64-crt/misc/getopt.c
Copyright: 2000 The NetBSD Foundation, Inc.
           2002 Todd C. Miller
License: BSD-2-clause-NetBSD and ISC

Files: mingw-w64-libraries/winpthreads/*
Copyright: 2011-2016 mingw-w64 project
License: expat

License: BSD-2-clause-NetBSD
 The NetBSD licence, in two clauses.
"""
# Qt's own bill of materials in the form Qt 6.8's build writes it (cmake/QtPublicSbom*.cmake):
# the whole build, of which the program links Qt Core and zlib, not Qt Test.
QT_SBOM = """SPDXVersion: SPDX-2.3
DataLicense: CC0-1.0
SPDXID: SPDXRef-DOCUMENT
DocumentName: qtbase-6.4.2
DocumentNamespace: https://qt.io/spdxdocs/qtbase-6.4.2
Creator: Organization: TheQtCompany
Creator: Tool: Qt Build System
CreatorComment: <text>This SPDX document was created from CMake 3.31.6, using the qt
build system from https://code.qt.io/cgit/qt/qtbase.git/tree/cmake/QtPublicSbomHelpers.cmake</text>
Created: 2026-01-01T00:00:00Z

PackageName: qtbase
SPDXID: SPDXRef-Package-qtbase
PackageVersion: 6.4.2
PackageSupplier: Organization: TheQtCompany
PackageDownloadLocation: git://code.qt.io/qt/qtbase.git
PackageLicenseConcluded: NOASSERTION
PackageLicenseDeclared: NOASSERTION
PackageCopyrightText: Copyright (C) The Qt Company Ltd. and other contributors.
PackageComment: <text>Built by CMake 3.31.6 with MinSizeRel configuration for Windows (AMD64)</text>
Relationship: SPDXRef-DOCUMENT DESCRIBES SPDXRef-Package-qtbase

PackageName: BundledZLIB
SPDXID: SPDXRef-Package-qtbase-qt-bundled-3rdparty-module-BundledZLIB
PackageDownloadLocation: https://github.com/madler/zlib/releases/download/v1.3.1/zlib-1.3.1.tar.gz
PackageVersion: 1.3.1
PackageSupplier: Organization: TheQtCompany
PackageLicenseConcluded: Zlib
PackageLicenseDeclared: NOASSERTION
ExternalRef: PACKAGE-MANAGER purl pkg:github/madler/zlib@v1.3.1
FilesAnalyzed: true
PackageCopyrightText: <text>(C) 1995-2024 Jean-loup Gailly and Mark Adler</text>
PrimaryPackagePurpose: LIBRARY
PackageComment: <text>
    Name: Data Compression Library (zlib)
    Qt usage: Optionally used in Qt Core and development tools.
    Information extracted from:
     /src_dir/qtbase/src/3rdparty/zlib/qt_attribution.json
    Entry index: 0
</text>
ExternalRef: SECURITY cpe23Type cpe:2.3:a:zlib:zlib:1.3.1:*:*:*:*:*:*:*
Relationship: SPDXRef-Package-qtbase CONTAINS SPDXRef-Package-qtbase-qt-bundled-3rdparty-module-BundledZLIB

PackageName: Core
SPDXID: SPDXRef-Package-qtbase-qt-module-Core
PackageDownloadLocation: git://code.qt.io/qt/qtbase.git
PackageVersion: 6.4.2
PackageSupplier: Organization: TheQtCompany
PackageLicenseConcluded: LicenseRef-Qt-Commercial OR LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only
PackageLicenseDeclared: LicenseRef-Qt-Commercial OR LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only
ExternalRef: PACKAGE-MANAGER purl pkg:github/qt/qtbase@6.4.2?library_name=Core#src/corelib
FilesAnalyzed: true
PackageCopyrightText: <text>Copyright (C) The Qt Company Ltd. and other contributors.</text>
PrimaryPackagePurpose: LIBRARY
ExternalRef: SECURITY cpe23Type cpe:2.3:a:qt:qt:6.4.2:*:*:*:*:*:*:*
Relationship: SPDXRef-Package-qtbase-qt-module-Core DEPENDS_ON SPDXRef-Package-qtbase-qt-bundled-3rdparty-module-BundledZLIB
Relationship: SPDXRef-Package-qtbase CONTAINS SPDXRef-Package-qtbase-qt-module-Core

FileName: ./lib/libQt6Core.a
SPDXID: SPDXRef-PackagedFile-qt-module-Core
FileType: BINARY
FileChecksum: SHA1: 158942a783ee1095eafacaffd93de73edeadbeef
LicenseConcluded: LicenseRef-Qt-Commercial OR LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only
FileCopyrightText: <text>Copyright (C) The Qt Company Ltd. and other contributors.</text>
LicenseInfoInFile: NOASSERTION
Relationship: SPDXRef-Package-qtbase-qt-module-Core CONTAINS SPDXRef-PackagedFile-qt-module-Core
Relationship: SPDXRef-PackagedFile-qt-module-Core GENERATED_FROM NOASSERTION
RelationshipComment: /src_dir/qtbase/src/corelib/global/qglobal.cpp

PackageName: Test
SPDXID: SPDXRef-Package-qtbase-qt-module-Test
PackageDownloadLocation: git://code.qt.io/qt/qtbase.git
PackageVersion: 6.4.2
PackageSupplier: Organization: TheQtCompany
PackageLicenseConcluded: LicenseRef-Qt-Commercial OR GPL-3.0-only WITH Qt-GPL-exception-1.0
PackageLicenseDeclared: LicenseRef-Qt-Commercial OR GPL-3.0-only WITH Qt-GPL-exception-1.0
FilesAnalyzed: true
PackageCopyrightText: <text>Copyright (C) The Qt Company Ltd. and other contributors.</text>
Relationship: SPDXRef-Package-qtbase CONTAINS SPDXRef-Package-qtbase-qt-module-Test

LicenseID: LicenseRef-Qt-Commercial
ExtractedText: <text>Licensees holding valid commercial Qt licenses may use this software
in accordance with a written agreement (Qt's own bill of materials).
</text>
"""
# REUSE-IgnoreEnd


@pytest.fixture(scope="module")
def licences():
    return sbom.licence_list()


@pytest.fixture
def build(qt, tmp_path, monkeypatch, licences):
    """The fixture program as a build makes its bill of materials: its link map (Qt Core, zlib,
    GCC's libgcc, MinGW-w64's run-time and winpthreads), Qt's translation, dpkg's answers, the
    release file and the notices it goes out with."""
    (qt / "legal/attribution/LICENSES/LicenseRef-Qt-Commercial.txt").write_text("Qt's commercial licence.\n")
    gcc = "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a"
    crt = "/usr/x86_64-w64-mingw32/lib/libmingwex.a"
    pthreads = "/usr/x86_64-w64-mingw32/lib/libwinpthread.a"
    (tmp_path / "link.map").write_text(link_map(qt, members=[(qt / "lib/libQt6Core.a", "qglobal.cpp.obj"),
                                                             (qt / "lib/libQt6BundledZLIB.a", "deflate.c.obj"),
                                                             (gcc, "_chkstk_ms.o"), (crt, "getopt.o"),
                                                             (pthreads, "thread.o")],
                                                loads=["CMakeFiles/lunar-calendar.dir/app/main.cpp.obj"]))
    (tmp_path / "qtbase_ru.qm").write_bytes(b"\x3c\xb8\x64\x18")
    (tmp_path / "translations-copyright").write_text(TRANSLATIONS)
    (tmp_path / "mingw-copyright").write_text(MINGW)
    (tmp_path / "gcc-copyright").write_text("GCC is Copyright (C) the Free Software Foundation.\n")
    packages = {gcc: "gcc-mingw-w64-x86-64-posix", crt: "mingw-w64-x86-64-dev", pthreads: "mingw-w64-x86-64-dev",
                str(tmp_path / "qtbase_ru.qm"): "qt6-translations-l10n"}
    copyrights = {"gcc-mingw-w64-x86-64-posix": "gcc-copyright", "mingw-w64-x86-64-dev": "mingw-copyright",
                  "qt6-translations-l10n": "translations-copyright"}
    sources = {"gcc-mingw-w64-x86-64-posix": ("gcc-mingw-w64 25.2", ["gcc-12 12.2.0-14+deb12u1"]),
               "mingw-w64-x86-64-dev": ("mingw-w64 10.0.0-3", []),
               "qt6-translations-l10n": ("qt6-translations 6.4.2-1", [])}
    versions = {"gcc-mingw-w64-x86-64-posix": "12.2.0-14+deb12u1+25.2+b1", "mingw-w64-x86-64-dev": "10.0.0-3",
                "qt6-translations-l10n": "6.4.2-1"}
    monkeypatch.setattr(debian, "owner", lambda path: packages[path])
    monkeypatch.setattr(debian, "version", lambda package: versions[package])
    monkeypatch.setattr(debian, "copyright_file", lambda package: (
        "Debian's copyright file of %s" % package, str(tmp_path / copyrights[package])))
    monkeypatch.setattr(sbom, "source_of", lambda package: sources[package])
    (tmp_path / "lunar-calendar-1.0.3-windows-x86_64.zip").write_bytes(b"the release file")

    class Build:
        release_file = str(tmp_path / "lunar-calendar-1.0.3-windows-x86_64.zip")
        notices_file = str(tmp_path / "THIRD-PARTY-NOTICES.txt")
        qt_sbom = qt / "sbom/qtbase-6.4.2.spdx"

        @staticmethod
        def release():
            return notices.Release(str(qt), str(tmp_path / "link.map"), str(tmp_path / "qtbase_ru.qm"),
                                   str(ROOT / "LICENSE"), "1.0.3")

        def bill(self, epoch=1767225600):
            return sbom.Bill(self.release(), "x86_64", "lunarcalendar.example", epoch, "0123abc", licences)

        def document(self):
            return self.bill().document(self.release_file)

        def notices(self):
            return notices.notices(self.release(), "x86_64")

    with open(Build.notices_file, "w", encoding="utf-8") as f:
        f.write(Build().notices())
    return Build()


def package(document, element):
    found = [p for p in document["packages"] if p["SPDXID"] == element]
    assert len(found) == 1, "the bill of materials has %d packages %s" % (len(found), element)
    return found[0]


def licence_identifiers(document):
    """Every identifier of every licence expression of the document's packages, with whether it
    is an exception (the one that follows WITH)."""
    found = set()
    for p in document["packages"]:
        for field in ("licenseConcluded", "licenseDeclared"):
            words = p[field].replace("(", " ").replace(")", " ").split()
            for n, word in enumerate(words):
                if word not in ("AND", "OR", "WITH", "NOASSERTION", "NONE"):
                    found.add((word, n > 0 and words[n - 1] == "WITH"))
    return found


def test_the_bill_is_spdx_23_of_every_component_of_the_notices_and_the_release_file(build, licences):
    document = build.document()
    with open(sbom.SCHEMA, encoding="utf-8") as f:
        jsonschema.Draft7Validator(json.load(f)).validate(document)

    listed = re.findall(r"^\[([^\]]+)\] ", build.notices(), re.M)
    assert [p["SPDXID"] for p in document["packages"]] == ["SPDXRef-" + c for c in [
        "lunar-calendar", "qt-core", "zlib", "qt-translation-ru", "libgcc", "mingw-w64-crt", "winpthreads"]]
    assert listed == ["lunar-calendar", "qt-core", "zlib", "qt-translation-ru", "libgcc", "mingw-w64-crt",
                      "winpthreads"]
    ids = [document["SPDXID"]] + [p["SPDXID"] for p in document["packages"]]
    assert len(set(ids)) == len(ids)
    assert {r["spdxElementId"] for r in document["relationships"]} | \
        {r["relatedSpdxElement"] for r in document["relationships"]} <= set(ids)

    defined = {e["licenseId"] for e in document["hasExtractedLicensingInfos"]}
    for identifier, exception in licence_identifiers(document):
        if identifier.startswith("LicenseRef-"):
            assert identifier in defined, identifier
        else:
            assert (licences.exceptions if exception else licences.licences).get(identifier.lower()) == identifier, \
                "%s is not on SPDX's licence list %s" % (identifier, licences.version)

    program = package(document, "SPDXRef-lunar-calendar")
    with open(build.release_file, "rb") as f:
        assert program["checksums"] == [{"algorithm": "SHA256", "checksumValue": hashlib.sha256(f.read()).hexdigest()}]
    assert (program["name"], program["versionInfo"], program["packageFileName"], program["licenseConcluded"],
            program["supplier"]) == ("lunar-calendar", "1.0.3", "lunar-calendar-1.0.3-windows-x86_64.zip", "MIT",
                                     "Organization: The Lunar Calendar developers")
    assert document["relationships"][0] == {"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                                            "relatedSpdxElement": "SPDXRef-lunar-calendar"}
    assert {(r["relationshipType"], r["relatedSpdxElement"]) for r in document["relationships"][1:]} == {
        ("STATIC_LINK", "SPDXRef-qt-core"), ("STATIC_LINK", "SPDXRef-zlib"), ("CONTAINS", "SPDXRef-qt-translation-ru"),
        ("STATIC_LINK", "SPDXRef-libgcc"), ("STATIC_LINK", "SPDXRef-mingw-w64-crt"),
        ("STATIC_LINK", "SPDXRef-winpthreads")}
    assert sbom.check(document, build.release_file, build.notices(), licences) == []


def test_each_component_has_its_version_licence_copyright_supplier_and_debian_source(build):
    document = build.document()
    core, zlib = package(document, "SPDXRef-qt-core"), package(document, "SPDXRef-zlib")
    assert (core["versionInfo"], core["licenseConcluded"], core["licenseDeclared"], core["copyrightText"]) == (
        "6.4.2", "LGPL-3.0-only", "LicenseRef-Qt-Commercial OR LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only",
        "Copyright (C) 2016 The Qt Company Ltd.")
    for qt_part in (core, zlib):
        assert (qt_part["supplier"], qt_part["downloadLocation"], qt_part["externalRefs"][0]["referenceLocator"]) == (
            "Organization: Debian", "https://snapshot.debian.org/package/qt6-base/6.4.2%2Bdfsg-10/",
            "pkg:deb/debian/qt6-base@6.4.2%2Bdfsg-10?arch=source")
        assert "qt6-base 6.4.2+dfsg-10, with Debian's changes" in qt_part["sourceInfo"]
    assert (zlib["versionInfo"], zlib["licenseConcluded"], zlib["copyrightText"]) == (
        "1.2.13", "Zlib", "(C) 1995-2022 Jean-loup Gailly and Mark Adler")
    translation = package(document, "SPDXRef-qt-translation-ru")
    assert (translation["licenseConcluded"], translation["copyrightText"], translation["primaryPackagePurpose"]) == (
        "GPL-3.0-only WITH Qt-GPL-exception-1.0", "2017-2021 The Qt Company Ltd.", "FILE")
    libgcc = package(document, "SPDXRef-libgcc")
    assert (libgcc["versionInfo"], libgcc["licenseConcluded"], libgcc["copyrightText"], libgcc["downloadLocation"]) == (
        "12.2.0-14+deb12u1+25.2+b1", "GPL-3.0-or-later WITH GCC-exception-3.1", "NOASSERTION",
        "https://snapshot.debian.org/package/gcc-mingw-w64/25.2/")
    assert [r["referenceLocator"] for r in libgcc["externalRefs"]] == [
        "pkg:deb/debian/gcc-mingw-w64@25.2?arch=source", "pkg:deb/debian/gcc-12@12.2.0-14%2Bdeb12u1?arch=source"]
    assert "derived from the static Qt's own records" in document["creationInfo"]["comment"]


def test_debians_licence_names_in_spdxs_words_and_the_others_with_their_texts(build):
    """The run-time's copyright file: ZPL-2.1 and ISC are SPDX's; Lucent is not, and has its text
    in its paragraph; public-domain has none; BSD-2-clause-NetBSD SPDX names only as deprecated,
    and its text is a paragraph of its own; expat is SPDX's MIT."""
    document = build.document()
    crt = package(document, "SPDXRef-mingw-w64-crt")
    assert crt["licenseConcluded"] == ("ZPL-2.1 AND LicenseRef-mingw-w64-public-domain AND LicenseRef-mingw-w64-Lucent "
                                       "AND LicenseRef-mingw-w64-BSD-2-clause-NetBSD AND ISC")
    assert crt["copyrightText"] == ("2009-2016 the mingw-w64 project\npublic-domain\n1997-2001 Lucent Technologies\n"
                                    "2000 The NetBSD Foundation, Inc.\n2002 Todd C. Miller")
    winpthreads = package(document, "SPDXRef-winpthreads")
    assert (winpthreads["licenseConcluded"], winpthreads["copyrightText"]) == ("MIT", "2011-2016 mingw-w64 project")
    extracted = {e["licenseId"]: e["extractedText"] for e in document["hasExtractedLicensingInfos"]}
    assert extracted == {
        "LicenseRef-Qt-Commercial": "Qt's commercial licence.\n",
        "LicenseRef-mingw-w64-BSD-2-clause-NetBSD": "The NetBSD licence, in two clauses.\n",
        "LicenseRef-mingw-w64-Lucent": "Permission to use, copy, modify, and distribute this software\n\n"
                                       "LUCENT DISCLAIMS ALL WARRANTIES.\n",
        "LicenseRef-mingw-w64-public-domain": "public-domain",
    }


@pytest.mark.parametrize("words, spdx", [
    ("FTL or GPL-2.0", "FTL OR GPL-2.0-only"),
    ("LGPL-2.1+ AND mit", "LGPL-2.1-or-later AND MIT"),
    ("(MIT OR Apache-2.0) AND Zlib", "(MIT OR Apache-2.0) AND Zlib"),
    ("GPL-3.0-only WITH qt-gpl-exception-1.0", "GPL-3.0-only WITH Qt-GPL-exception-1.0"),
    ("ICC License", "LicenseRef-ICC-License"),
    ("LicenseRef-Other OR BSD-3-Clause", "LicenseRef-Other OR BSD-3-Clause"),
])
def test_a_licence_in_its_records_words_is_written_in_spdxs(build, words, spdx):
    bill = build.bill()
    assert bill.resolved(words, "a component", lambda name: ("the text of " + name, "the fixture")) == spdx


@pytest.mark.parametrize("words, text, failure", [
    ("MIT AND Custom-1.0", "", "the licence Custom-1.0 of a component is not on SPDX's licence list"),
    # Qt Core's LicenseRef-Qt-Commercial is already in, with Qt's text.
    ("LicenseRef-Qt-Commercial", "another text", "the licence LicenseRef-Qt-Commercial of a component has another "
                                                 "text than the one of the same name already in"),
])
def test_a_licence_outside_spdxs_list_without_its_one_text_stops_the_bill(build, words, text, failure):
    with pytest.raises(ReleaseError, match=re.escape(failure)):
        build.bill().resolved(words, "a component", lambda name: (text, "the fixture"))


def test_qts_own_bill_of_materials_gives_qts_part_of_what_the_program_links(build):
    build.qt_sbom.parent.mkdir()
    build.qt_sbom.write_text(QT_SBOM)
    document = build.document()
    core, zlib = package(document, "SPDXRef-qt-core"), package(document, "SPDXRef-zlib")
    assert (core["licenseConcluded"], core["licenseDeclared"], core["copyrightText"], core["originator"]) == (
        "LGPL-3.0-only", "LicenseRef-Qt-Commercial OR LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only",
        "Copyright (C) The Qt Company Ltd. and other contributors.", "Organization: TheQtCompany")
    assert [r["referenceLocator"] for r in core["externalRefs"]] == [
        "pkg:deb/debian/qt6-base@6.4.2%2Bdfsg-10?arch=source",
        "pkg:github/qt/qtbase@6.4.2?library_name=Core#src/corelib", "cpe:2.3:a:qt:qt:6.4.2:*:*:*:*:*:*:*"]
    # Qt's record of the fixture says 1.2.13; its bill of materials, 1.3.1: the one taken.
    assert (zlib["versionInfo"], zlib["licenseConcluded"], zlib["licenseDeclared"], zlib["copyrightText"]) == (
        "1.3.1", "Zlib", "NOASSERTION", "(C) 1995-2024 Jean-loup Gailly and Mark Adler")
    assert zlib["downloadLocation"] == "https://snapshot.debian.org/package/qt6-base/6.4.2%2Bdfsg-10/"
    assert "cpe:2.3:a:zlib:zlib:1.3.1:*:*:*:*:*:*:*" in [r["referenceLocator"] for r in zlib["externalRefs"]]
    assert "its package BundledZLIB" in zlib["comment"] and "its package Core" in core["comment"]
    assert "Test" not in {p["name"] for p in document["packages"]}
    assert {e["licenseId"]: e["extractedText"] for e in document["hasExtractedLicensingInfos"]}[
        "LicenseRef-Qt-Commercial"].endswith("(Qt's own bill of materials).\n")
    assert "taken from Qt's own bill of materials of the static Qt (qtbase-6.4.2.spdx, SHA-256 %s)" % (
        hashlib.sha256(QT_SBOM.encode()).hexdigest()) in document["creationInfo"]["comment"]
    assert sbom.check(document, build.release_file, build.notices()) == []


@pytest.mark.parametrize("text, failure", [
    ("PackageName: Core\nPackageComment: <text>never\nends\n", "line 2: a <text> that never ends"),
    ("PackageName: Core\nthis is no tag\n", "line 2, is not 'Tag: value'"),
    ("SPDXVersion: SPDX-2.3\n", "names no package"),
    ("PackageName: Core\nRelationship: SPDXRef-A CONTAINS\n", "a relationship is not 'A TYPE B'"),
])
def test_a_qt_bill_of_materials_not_in_spdxs_tag_value_form_is_refused(tmp_path, text, failure):
    (tmp_path / "qtbase.spdx").write_text(text)
    with pytest.raises(ReleaseError, match=re.escape(failure)):
        sbom.QtSbom(str(tmp_path / "qtbase.spdx"))


def test_two_builds_give_the_same_bytes_and_the_namespace_follows_the_content(build, tmp_path):
    first, second = build.document(), build.document()
    assert sbom.serialised(first) == sbom.serialised(second)
    assert first["creationInfo"]["created"] == "2026-01-01T00:00:00Z"
    assert re.fullmatch(r"http://lunarcalendar\.example/spdx/lunar-calendar-1\.0\.3-windows-x86_64\.zip-"
                        r"[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}", first["documentNamespace"])
    later = build.bill(epoch=1767225601).document(build.release_file)
    with open(build.release_file, "ab") as f:
        f.write(b"!")
    other = build.document()
    assert len({first["documentNamespace"], later["documentNamespace"], other["documentNamespace"]}) == 3


def spoiled(document, change):
    document = json.loads(json.dumps(document))
    change(document)
    return document


def without_zlib(document):
    document["packages"] = [p for p in document["packages"] if p["SPDXID"] != "SPDXRef-zlib"]
    document["relationships"] = [r for r in document["relationships"] if r["relatedSpdxElement"] != "SPDXRef-zlib"]


def renamespaced(document):
    document["documentNamespace"] = "http://lunarcalendar.example/spdx/x-%s" % uuid.uuid4()


def licensed(element, expression):
    def change(document):
        package(document, element)["licenseConcluded"] = expression
    return change


def extra_package(document):
    document["packages"].append(dict(document["packages"][-1], SPDXID="SPDXRef-extra", name="An extra"))


@pytest.mark.parametrize("change, failure", [
    (without_zlib, "the component zlib of the notices is not in the bill of materials (no package SPDXRef-zlib)"),
    (extra_package, "the package SPDXRef-extra (An extra) is in the bill of materials and no component of the notices"),
    (licensed("SPDXRef-zlib", "Zlib-Special"), "the licence identifier Zlib-Special of Data Compression Library (zlib) "
                                               "(licenseConcluded) is not on SPDX's licence list"),
    (licensed("SPDXRef-zlib", "zlib"), "the licence identifier zlib of Data Compression Library (zlib) "
                                       "(licenseConcluded) is written Zlib on SPDX's licence list"),
    (licensed("SPDXRef-zlib", "GPL-2.0"), "the licence identifier GPL-2.0 of Data Compression Library (zlib) "
                                          "(licenseConcluded) is one SPDX's licence list"),
    (licensed("SPDXRef-zlib", "MIT WITH No-Such-exception"), "the licence exception No-Such-exception of Data "
                                                             "Compression Library (zlib) (licenseConcluded) is not on"),
    (licensed("SPDXRef-zlib", "LicenseRef-Unwritten"), "the licence LicenseRef-Unwritten of Data Compression Library "
                                                       "(zlib) (licenseConcluded) has no text"),
    (licensed("SPDXRef-zlib", "MIT AND"), "the licenseConcluded of Data Compression Library (zlib), MIT AND, is no "
                                          "licence expression"),
    (lambda d: d["packages"][0]["checksums"][0].update(checksumValue="0" * 64),
     "the SHA-256 of lunar-calendar-1.0.3-windows-x86_64.zip"),
    (lambda d: d["packages"][2].update(filesAnalyzed="no"), "not SPDX 2.3 at packages/2/filesAnalyzed: "),
    (lambda d: d["packages"][1].pop("downloadLocation"), "not SPDX 2.3 at packages/1: "),
    (lambda d: d["creationInfo"].update(created="2026-01-01 00:00"), "the time 2026-01-01 00:00 is not SPDX's"),
    (renamespaced, "the namespace http://lunarcalendar.example/spdx/x-"),
    (lambda d: d["packages"][2].update(SPDXID="SPDXRef-qt-core"), "the SPDXID SPDXRef-qt-core is given 2 times"),
    (lambda d: d["relationships"][1].update(relatedSpdxElement="SPDXRef-gone"),
     "the relationship SPDXRef-lunar-calendar STATIC_LINK SPDXRef-gone names SPDXRef-gone, which is in no element"),
])
def test_the_check_names_each_fault(build, licences, change, failure):
    document = build.document()
    failures = sbom.check(spoiled(document, change), build.release_file, build.notices(), licences)
    assert any(f.startswith(failure) for f in failures), failures


def test_the_command_writes_each_document_beside_its_file_and_none_where_one_fails(build, tmp_path, capsys):
    msi = tmp_path / "lunar-calendar-1.0.3-windows-x86_64.msi"
    msi.write_bytes(b"the installer")
    release = build.release()
    arguments = ["sbom", "--qt", release.qt, "--map", release.map_path, "--translation", release.translation,
                 "--program-licence", release.program_licence, "--version", "1.0.3", "--arch", "x86_64",
                 "--site", "lunarcalendar.example", "--epoch", "1767225600", "--notices", build.notices_file,
                 build.release_file, str(msi)]
    assert cli.main(arguments) == 0
    for path in (build.release_file, str(msi)):
        with open(path + ".spdx.json", encoding="utf-8") as f:
            assert sbom.check(json.load(f), path, build.notices()) == []
    assert "ok: lunar-calendar-1.0.3-windows-x86_64.msi.spdx.json: SPDX 2.3, 7 packages" in capsys.readouterr().out

    for path in (build.release_file, str(msi)):
        os.unlink(path + ".spdx.json")
    with open(build.notices_file, "a", encoding="utf-8") as f:
        f.write("\n[another] A component the program does not link\n")
    assert cli.main(arguments) == 1
    assert "FAIL: lunar-calendar-1.0.3-windows-x86_64.zip.spdx.json: the component another of the notices" in \
        capsys.readouterr().out
    assert not list(tmp_path.glob("*.spdx.json*"))
