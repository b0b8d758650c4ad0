# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""packaging/windows/prepare-qt.sh's packing, on a small Qt folder made here: the same files give
the same archive, byte for byte, whatever folder, umask and file times they were made with; the
archive holds them in the order of their names, owned by 0:0, at the time the stamp names, and
leaves out the note of where a seeded Qt came from."""

import hashlib
import os
import pathlib
import subprocess
import tarfile

PREPARE = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "windows" / "prepare-qt.sh"
NAME = "qt-6.8.2-i686-0123456789ab"
TIME = 1752300000


def make_qt(cache, umask, mtime, seeded=False, stamp="time: @%d\n" % TIME):
    """The cache folder NAME as build-qt.sh leaves it, its files made under 'umask' and given
    'mtime'."""
    old = os.umask(umask)
    try:
        qt = cache / NAME
        for folder in ("lib/cmake/Qt6", "plugins/styles", "sbom"):
            (qt / folder).mkdir(parents=True)
        (qt / "lib/cmake/Qt6/qt.toolchain.cmake").write_text("# toolchain\n")
        (qt / "lib/libQt6Core.a").write_bytes(b"!<arch>\n" + bytes(range(256)) * 64)
        (qt / "plugins/styles/libqmodernwindowsstyle.a").write_bytes(b"!<arch>\nstyles\n")
        (qt / "sbom/qtbase-6.8.2.spdx").write_text("SPDXVersion: SPDX-2.3\n")
        (qt / ".lunar-qt-complete").write_text("qt6-base 6.8.2+dfsg-9+deb13u2 for i686-w64-mingw32\n" + stamp)
        if seeded:
            (qt / ".lunar-qt-seeded").write_text("/somewhere/%s.tar.xz\n" % NAME)
    finally:
        os.umask(old)
    for path in [qt, *qt.rglob("*")]:
        os.utime(path, (mtime, mtime))
    return qt


def pack(cache, out):
    return subprocess.run(["bash", str(PREPARE), "--pack", NAME, "--cache", str(cache), "--out", str(out)],
                          capture_output=True, text=True, timeout=120)


def test_the_same_files_give_the_same_archive_wherever_they_were_made(tmp_path):
    make_qt(tmp_path / "one" / "cache", 0o022, 1_700_000_000)
    make_qt(tmp_path / "two" / "a" / "deeper" / "cache", 0o077, 1_800_000_000, seeded=True)
    sums = []
    for cache in (tmp_path / "one" / "cache", tmp_path / "two" / "a" / "deeper" / "cache"):
        done = pack(cache, cache.parent / "out")
        assert done.returncode == 0, done.stderr
        archive = cache.parent / "out" / (NAME + ".tar.xz")
        digest = hashlib.sha256(archive.read_bytes()).hexdigest()
        assert done.stdout.splitlines()[-1] == "%s  %s.tar.xz" % (digest, NAME), "prints its line of the list"
        sums.append(digest)
    assert sums[0] == sums[1], "two archives of the same files differ"


def test_the_archive_holds_the_folder_in_name_order_owned_by_root_at_the_stamps_time(tmp_path):
    make_qt(tmp_path / "cache", 0o077, 1_800_000_000, seeded=True)
    assert pack(tmp_path / "cache", tmp_path / "out").returncode == 0
    with tarfile.open(tmp_path / "out" / (NAME + ".tar.xz")) as tar:
        members = tar.getmembers()
    names = [member.name for member in members]
    assert names[0] == NAME and all(name.startswith(NAME + "/") for name in names[1:])
    assert NAME + "/.lunar-qt-seeded" not in names, "the note of a seeded Qt's origin is not packed"
    assert {(m.uid, m.gid, m.mtime) for m in members} == {(0, 0, TIME)}
    modes = {m.name: m.mode for m in members}
    assert modes[NAME + "/lib/libQt6Core.a"] == 0o644 and modes[NAME + "/lib"] == 0o755, "modes of no umask"
    siblings = [n for n in names if n.count("/") == 2 and n.startswith(NAME + "/lib/")]
    assert siblings == sorted(siblings)


def test_a_qt_whose_stamp_names_no_time_is_not_packed(tmp_path):
    """As an older build-qt.sh wrote it, with the build's own time."""
    make_qt(tmp_path / "cache", 0o022, 1_700_000_000, stamp="built in 24m00s on 2026-12-16T01:02:21Z\n")
    refused = pack(tmp_path / "cache", tmp_path / "out")
    assert refused.returncode == 1 and "has no time" in refused.stderr
    assert not (tmp_path / "out" / (NAME + ".tar.xz")).exists()
