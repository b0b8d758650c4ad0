# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""packaging/windows/seed-qt.sh on small prepared archives made here: the static Qt and its Debian
source are taken only from an archive that the project's own list (prepared-qt.sha256 beside the
script) names with its checksum, whatever lies beside the archives, only for the name asked for,
and never leave a half-unpacked folder in the cache. Each test runs a copy of the script with a
list of its own beside it."""

import hashlib
import os
import pathlib
import subprocess
import tarfile

import shutil

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "windows" / "seed-qt.sh"
NAME = "qt-6.4.2-i686-0123456789ab"
DEB_VERSION = "6.4.2+dfsg-10"
DSC = "qt6-base_%s.dsc" % DEB_VERSION
TARBALL = "qt6-base_6.4.2+dfsg.orig.tar.xz"
TARBALL_DATA = b"the tarball's bytes"


def dsc_text(tarball_data=TARBALL_DATA):
    digest = hashlib.sha256(tarball_data).hexdigest()
    return ("Format: 3.0 (quilt)\nSource: qt6-base\nVersion: %s\nChecksums-Sha256:\n %s %d %s\n"
            % (DEB_VERSION, digest, len(tarball_data), TARBALL))


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def make_archive(folder, name=NAME, complete=True, dsc=None, listed=True, extra=None):
    """folder/name.tar.xz holding a folder as build-qt.sh leaves one in its cache (with a file more
    in it, extra, where given), listed in the project's list and in a SHA256SUMS beside it."""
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
        with open(EXPECTED, "a") as expected:
            expected.write("%s  %s\n" % (digest(archive), archive.name))
    if extra:
        # The same archive with a file added after it was listed.
        (tree / extra).write_text("added\n")
        with tarfile.open(archive, "w:xz") as tar:
            tar.add(tree, arcname=name)
    with open(folder / "SHA256SUMS", "a") as sums:
        sums.write("%s  %s\n" % (digest(archive), archive.name))
    return archive


@pytest.fixture(autouse=True)
def script(tmp_path):
    """A copy of seed-qt.sh with the project's list beside it, empty but for a comment."""
    global EXPECTED, SEED
    folder = tmp_path / "packaging" / "windows"
    folder.mkdir(parents=True)
    SEED = folder / "seed-qt.sh"
    shutil.copy(SCRIPT, SEED)
    EXPECTED = folder / "prepared-qt.sha256"
    EXPECTED.write_text("# the archives this commit takes\n")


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
    EXPECTED.write_text("%s  %s\n" % (hashlib.sha256(data).hexdigest(), archive.name))


def unlist(archive):
    EXPECTED.write_text("# the archives this commit takes\n")


@pytest.mark.parametrize("spoil, said", [
    pytest.param(corrupt, "is not the archive packaging/windows/prepared-qt.sha256 lists under its name",
                 id="one byte changed"),
    pytest.param(unlist, "is not one of the archives the project lists", id="not in the project's list"),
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


def test_an_archive_with_a_file_added_is_refused_whatever_sha256sums_says(archives, tmp_path):
    archive = make_archive(archives, extra="lib/planted.dll")
    assert "%s  %s" % (digest(archive), archive.name) in (archives / "SHA256SUMS").read_text(), \
        "the checksum beside it matches the changed archive"
    refused = seed(archives, "qt", NAME, tmp_path / "cache")
    assert refused.returncode == 3, refused.stderr
    assert "%s is not the archive packaging/windows/prepared-qt.sha256 lists under its name" % archive in refused.stderr
    assert "sha256 %s" % digest(archive) in refused.stderr
    assert not (tmp_path / "cache" / NAME).exists()


def test_an_archive_the_project_does_not_list_is_refused_naming_those_it_does(archives, tmp_path):
    make_archive(archives, listed=False)
    EXPECTED.write_text("# the archives this commit takes\n%s  qt-6.8.2-i686-ba9876543210.tar.xz\n" % ("0" * 64))
    refused = seed(archives, "qt", NAME, tmp_path / "cache")
    assert refused.returncode == 3
    assert "%s.tar.xz is not one of the archives the project lists" % NAME in refused.stderr
    assert "(qt-6.8.2-i686-ba9876543210.tar.xz)" in refused.stderr, "and names the ones it takes"


def test_without_the_projects_list_nothing_is_used(archives, tmp_path):
    make_archive(archives)
    EXPECTED.unlink()
    refused = seed(archives, "qt", NAME, tmp_path / "cache")
    assert refused.returncode == 3
    assert "prepared-qt.sha256 is missing: nothing is used" in refused.stderr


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
