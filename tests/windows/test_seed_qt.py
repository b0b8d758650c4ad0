# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""packaging/windows/seed-qt.sh on small prepared archives made here: the static Qt and its Debian
source are taken only from an archive whose checksum is listed and matches, only for the name
asked for, and never leave a half-unpacked folder in the cache."""

import hashlib
import os
import pathlib
import subprocess
import tarfile

import pytest

SEED = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "windows" / "seed-qt.sh"
NAME = "qt-6.4.2-i686-0123456789ab"
DEB_VERSION = "6.4.2+dfsg-10"
DSC = "qt6-base_%s.dsc" % DEB_VERSION
TARBALL = "qt6-base_6.4.2+dfsg.orig.tar.xz"
TARBALL_DATA = b"the tarball's bytes"


def dsc_text(tarball_data=TARBALL_DATA):
    digest = hashlib.sha256(tarball_data).hexdigest()
    return ("Format: 3.0 (quilt)\nSource: qt6-base\nVersion: %s\nChecksums-Sha256:\n %s %d %s\n"
            % (DEB_VERSION, digest, len(tarball_data), TARBALL))


def make_archive(folder, name=NAME, complete=True, dsc=None, listed=True):
    """folder/name.tar.xz holding a folder as build-qt.sh leaves one in its cache, listed in
    folder/SHA256SUMS."""
    tree = folder / "tree" / name
    (tree / "lib" / "cmake" / "Qt6").mkdir(parents=True)
    (tree / "lib" / "cmake" / "Qt6" / "qt.toolchain.cmake").write_text("# toolchain\n")
    (tree / "lib" / "libQt6Core.a").write_bytes(b"\0" * 4096)
    if complete:
        (tree / ".lunar-qt-complete").write_text("qt6-base %s\n" % DEB_VERSION)
    source = tree / "legal" / "source"
    source.mkdir(parents=True)
    (source / DSC).write_text(dsc if dsc is not None else dsc_text())
    (source / TARBALL).write_bytes(TARBALL_DATA)
    archive = folder / (name + ".tar.xz")
    with tarfile.open(archive, "w:xz") as tar:
        tar.add(tree, arcname=name)
    if listed:
        with open(folder / "SHA256SUMS", "a") as sums:
            sums.write("%s  %s\n" % (hashlib.sha256(archive.read_bytes()).hexdigest(), archive.name))
    return archive


def seed(archives, *args):
    env = dict(os.environ, LUNAR_WIN_QT_ARCHIVES=str(archives))
    return subprocess.run(["bash", str(SEED), *map(str, args)], env=env, capture_output=True, text=True, timeout=60)


def leftovers(folder):
    return sorted(p.name for p in folder.iterdir() if p.name.startswith(".seed-qt")) if folder.exists() else []


@pytest.fixture
def archives(tmp_path):
    folder = tmp_path / "archives"
    folder.mkdir()
    return folder


def test_a_matching_archive_is_unpacked_into_the_cache(archives, tmp_path):
    archive = make_archive(archives)
    cache = tmp_path / "cache"
    done = seed(archives, "qt", NAME, cache)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[-1] == str(cache / NAME), "the last line printed is the folder made"
    assert (cache / NAME / ".lunar-qt-complete").is_file()
    assert (cache / NAME / "lib" / "libQt6Core.a").stat().st_size == 4096
    assert (cache / NAME / ".lunar-qt-seeded").read_text().strip() == str(archive), "where it came from"
    assert leftovers(cache) == []


def corrupt(archive):
    data = bytearray(archive.read_bytes())
    data[len(data) // 2] ^= 0x01
    archive.write_bytes(bytes(data))


def truncate(archive):
    """Cut short, and listed with the checksum of what is left: as if the copy had been
    interrupted before the list was made."""
    data = archive.read_bytes()[:-4000]
    archive.write_bytes(data)
    sums = archive.parent / "SHA256SUMS"
    sums.write_text("%s  %s\n" % (hashlib.sha256(data).hexdigest(), archive.name))


def unlist(archive):
    (archive.parent / "SHA256SUMS").write_text("")


@pytest.mark.parametrize("spoil, said", [
    pytest.param(corrupt, "does not match its checksum in SHA256SUMS", id="one byte changed"),
    pytest.param(unlist, "is not listed in", id="not in SHA256SUMS"),
    pytest.param(truncate, "could not be unpacked", id="cut short"),
])
def test_a_spoilt_archive_is_refused_and_leaves_the_cache_as_it_was(archives, tmp_path, spoil, said):
    spoil(make_archive(archives))
    cache = tmp_path / "cache"
    refused = seed(archives, "qt", NAME, cache)
    assert refused.returncode == 3, refused.stderr
    assert said in refused.stderr
    assert not (cache / NAME).exists(), "nothing that looks like a cached Qt"
    assert leftovers(cache) == []


def test_an_incomplete_qt_in_an_archive_is_refused(archives, tmp_path):
    make_archive(archives, complete=False)
    cache = tmp_path / "cache"
    refused = seed(archives, "qt", NAME, cache)
    assert refused.returncode == 3
    assert "does not hold a complete %s" % NAME in refused.stderr
    assert not (cache / NAME).exists() and leftovers(cache) == []


def test_an_archive_for_another_key_is_never_used(archives, tmp_path):
    make_archive(archives)
    wanted = "qt-6.4.2-i686-ba9876543210"
    refused = seed(archives, "qt", wanted, tmp_path / "cache")
    assert refused.returncode == 3
    assert "no prepared archive %s.tar.xz" % wanted in refused.stderr, "names the key looked for"
    assert "for i686 there: %s.tar.xz" % NAME in refused.stderr, "and the archives that are there"
    assert not (tmp_path / "cache" / wanted).exists()


def test_without_a_folder_of_archives_nothing_is_seeded(tmp_path):
    refused = seed(tmp_path / "nowhere", "qt", NAME, tmp_path / "cache")
    assert refused.returncode == 3
    assert "does not exist (LUNAR_WIN_QT_ARCHIVES)" in refused.stderr


def test_the_source_package_is_taken_from_an_archive(archives, tmp_path):
    make_archive(archives)
    dest = tmp_path / "cache" / "debian" / ("qt6-base_" + DEB_VERSION)
    done = seed(archives, "source", "i686", DEB_VERSION, dest)
    assert done.returncode == 0, done.stderr
    assert sorted(p.name for p in dest.iterdir()) == sorted([".complete", DSC, TARBALL])
    assert leftovers(dest.parent) == []


@pytest.mark.parametrize("dsc, said", [
    pytest.param(dsc_text(b"other bytes"), "do not match its checksums", id="a tarball that is not the .dsc's"),
    pytest.param("Source: qt6-base\n", "do not match its checksums", id="a .dsc naming no checksums"),
])
def test_a_source_package_that_does_not_match_its_dsc_is_refused(archives, tmp_path, dsc, said):
    make_archive(archives, dsc=dsc)
    dest = tmp_path / "cache" / "debian" / ("qt6-base_" + DEB_VERSION)
    refused = seed(archives, "source", "i686", DEB_VERSION, dest)
    assert refused.returncode == 3
    assert said in refused.stderr
    assert not dest.exists() and leftovers(dest.parent) == []


def test_the_source_of_another_debian_version_is_not_taken(archives, tmp_path):
    make_archive(archives)
    dest = tmp_path / "cache" / "debian" / "qt6-base_6.4.2+dfsg-11"
    refused = seed(archives, "source", "i686", "6.4.2+dfsg-11", dest)
    assert refused.returncode == 3
    assert "holds no qt6-base_6.4.2+dfsg-11.dsc" in refused.stderr
    assert not dest.exists()
