# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The Windows Installer package (packaging/windows/release/msi.py, through the command line) on a
zip of small fixture files: it passes its check, with its Russian names in the code page Windows
reads, the same files make the same package whatever the folder, clock, time zone and umask, other
files make another product of the same upgrade code, and the check names each fault it exists for.
Needs Debian's wixl, msitools and faketime."""

import os
import re
import shutil
import subprocess
import sys

import pytest
from conftest import ROOT

EPOCH = 1300000000
VERSION = "1.0.3"
SITE = "garden.example.org"
FACTS = ROOT / "tests/e2e/calendar_facts.py"
WXS = ROOT / "packaging/windows/lunar-calendar.wxs"

pytestmark = pytest.mark.skipif(not all(shutil.which(tool) for tool in ("wixl", "msibuild", "msiinfo", "faketime")),
                                reason="wixl, msitools or faketime is missing (scripts/packages/test.txt)")


def release(*args, **options):
    return subprocess.run([sys.executable, str(ROOT / "packaging/windows/release"), *map(str, args)],
                          capture_output=True, text=True, timeout=120, **options)


def make_zip(folder, extra=b"", name="archive.zip"):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "program.exe").write_bytes(b"MZ fixture program" + extra)
    (folder / "notices.txt").write_text("notices\n")
    (folder / "sources.txt").write_text("sources\n")
    out = folder / name
    done = release("archive", "--epoch", EPOCH, "--out", out, "app/lunar-calendar.exe=%s" % (folder / "program.exe"),
                   "app/LICENSE.txt=%s" % (ROOT / "LICENSE"), "app/THIRD-PARTY-NOTICES.txt=%s" % (folder / "notices.txt"),
                   "app/SOURCES.txt=%s" % (folder / "sources.txt"))
    assert done.returncode == 0, done.stderr
    return out


def make_msi(archive, out, arch="x86_64", wxs=WXS, version=VERSION, **options):
    done = release("msi", "--wxs", wxs, "--zip", archive, "--version", version, "--arch", arch, "--site", SITE,
                   "--icon", ROOT / "app/icons/lunar-calendar.ico", "--epoch", EPOCH, "--out", out, **options)
    assert done.returncode == 0, done.stderr
    return out


def check(msi, archive, arch="x86_64", version=VERSION, site=SITE):
    return release("check-msi", "--msi", msi, "--zip", archive, "--version", version, "--arch", arch,
                   "--site", site, "--facts", FACTS)


def table(msi, name):
    lines = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


@pytest.fixture(scope="module")
def built(tmp_path_factory):
    folder = tmp_path_factory.mktemp("msi")
    archive = make_zip(folder / "files")
    return archive, {arch: make_msi(archive, folder / ("%s.msi" % arch), arch) for arch in ("x86_64", "i686")}


@pytest.mark.parametrize("arch", ["x86_64", "i686"])
def test_the_package_passes_its_check(built, arch):
    archive, packages = built
    done = check(packages[arch], archive, arch)
    assert done.returncode == 0 and "FAIL" not in done.stdout, done.stdout + done.stderr
    assert len(re.findall(r"^ok: ", done.stdout, re.M)) >= 10, done.stdout


def test_the_summary_is_in_the_code_page_windows_reads(built):
    """wixl writes the summary's texts in UTF-8 under code page 1251; Windows would show them as
    mojibake."""
    _, packages = built
    raw = subprocess.run(["msiinfo", "suminfo", packages["x86_64"]], capture_output=True, check=True).stdout
    assert "Subject: Лунный календарь посадок".encode("cp1251") in raw, raw
    assert "Лунный".encode() not in raw


def test_upgrades_take_in_this_version_and_detect_newer_ones(built):
    _, packages = built
    rows = {row["ActionProperty"]: row for row in table(packages["x86_64"], "Upgrade")}
    # An older release, or this version built again, is removed (maximum included, which wixl
    # leaves out); a newer one is only detected, and stops the installation.
    assert (rows["LUNAR_OLDER_FOUND"]["VersionMax"], int(rows["LUNAR_OLDER_FOUND"]["Attributes"])) == (VERSION, 0x300)
    assert (rows["LUNAR_NEWER_FOUND"]["VersionMin"], int(rows["LUNAR_NEWER_FOUND"]["Attributes"])) == (VERSION, 0x2)
    assert [row["Description"] for row in table(packages["x86_64"], "LaunchCondition")] == \
        ["Уже установлена более новая версия программы «Лунный календарь посадок»."]


def test_the_same_files_make_the_same_package(built, tmp_path):
    archive, packages = built
    elsewhere = tmp_path / "a" / "much" / "deeper" / "folder"
    elsewhere.mkdir(parents=True)
    shutil.copy(archive, elsewhere / "other.zip")
    env = dict(os.environ, TZ="Asia/Kathmandu", LANG="ru_RU.UTF-8")
    done = subprocess.run(["faketime", "-f", "+75h", sys.executable, str(ROOT / "packaging/windows/release"), "msi",
                           "--wxs", str(WXS), "--zip", "other.zip", "--version", VERSION, "--arch", "x86_64",
                           "--site", SITE, "--icon", str(ROOT / "app/icons/lunar-calendar.ico"), "--epoch", str(EPOCH),
                           "--out", "again.msi"], cwd=elsewhere, env=env, capture_output=True, text=True, timeout=120,
                          preexec_fn=lambda: os.umask(0o077))
    assert done.returncode == 0, done.stderr
    assert (elsewhere / "again.msi").read_bytes() == packages["x86_64"].read_bytes()
    assert not list(elsewhere.glob("*.partial"))


def test_other_files_are_another_product_of_the_same_upgrade_code(built, tmp_path):
    archive, packages = built
    other = make_msi(make_zip(tmp_path / "files", extra=b"+"), tmp_path / "other.msi")
    codes = [{row["Property"]: row["Value"] for row in table(msi, "Property")} for msi in (packages["x86_64"], other)]
    assert codes[0]["UpgradeCode"] == codes[1]["UpgradeCode"]
    assert codes[0]["ProductCode"] != codes[1]["ProductCode"]
    summaries = [subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, check=True).stdout
                 for msi in (packages["x86_64"], other)]
    package_codes = [re.search(rb"Revision number \(UUID\): (\S+)", text).group(1) for text in summaries]
    assert package_codes[0] != package_codes[1]


def raw_wixl(archive, out, tmp_path):
    """What wixl alone makes of the source: its Russian texts lost."""
    work = tmp_path / "raw"
    (work / "files").mkdir(parents=True)
    subprocess.run(["unzip", "-q", "-j", str(archive), "-d", str(work / "files")], check=True)
    shutil.copy(ROOT / "app/icons/lunar-calendar.ico", work / "program.ico")
    subprocess.run(["wixl", "-a", "x64", "-D", "Version=" + VERSION, "-D", "SiteAddress=" + SITE, "-D", "Files=files",
                    "-D", "Icon=program.ico", "-D", "Win64=yes", "-D", "ProductCode={11111111-2222-3333-4444-555555555555}",
                    "-o", str(out), str(WXS)], cwd=work, check=True, capture_output=True)
    return out


@pytest.mark.parametrize("fault, expected", [
    ("wixl alone", ["product name", "manufacturer", "template x64;1049", "a Start menu shortcut"]),
    ("another version", ["version 9.9.9, the program's"]),
    ("another architecture", ["template Intel;1049", "every component 32-bit"]),
    ("another site", ['"Apps and features": the help link http://another.example']),
    ("other files", ["the zip's files, byte for byte"]),
])
def test_the_check_names_each_fault(built, tmp_path, fault, expected):
    archive, packages = built
    msi, options = packages["x86_64"], {}
    if fault == "wixl alone":
        msi = raw_wixl(archive, tmp_path / "raw.msi", tmp_path)
    elif fault == "another version":
        options = {"version": "9.9.9"}
    elif fault == "another architecture":
        options = {"arch": "i686"}
    elif fault == "another site":
        options = {"site": "another.example"}
    elif fault == "other files":
        archive = make_zip(tmp_path / "other", extra=b"+")
    done = check(msi, archive, **options)
    failed = [line for line in done.stdout.splitlines() if line.startswith("FAIL: ")]
    assert done.returncode == 1, done.stdout + done.stderr
    assert len(failed) == len(expected) and all(any(line.startswith("FAIL: " + want) for line in failed)
                                                 for want in expected), done.stdout


def test_text_that_nothing_writes_back_stops_the_build(built, tmp_path):
    archive, _ = built
    wxs = tmp_path / "changed.wxs"
    wxs.write_text(WXS.read_text().replace('Name="InstallFolder"', 'Name="Папка"'))
    done = release("msi", "--wxs", wxs, "--zip", archive, "--version", VERSION, "--arch", "x86_64", "--site", SITE,
                   "--icon", ROOT / "app/icons/lunar-calendar.ico", "--epoch", EPOCH, "--out", tmp_path / "out.msi")
    assert done.returncode == 1 and "RegistryValue's Name is not ASCII" in done.stderr, done.stderr
    assert not (tmp_path / "out.msi").exists()
