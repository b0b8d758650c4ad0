# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Signing (packaging/windows/sign.sh) and the comparison of a signed program with a rebuild
(packaging/windows/compare-signed.sh), on a small fixture program built with the 32-bit MinGW
compiler and a fixture installer package, with a throwaway authority and time-stamping service
(pki.py): what is signed verifies against the authority, with its time stamp; the password goes to
osslsigncode only as the name of its file and is shown nowhere; half a key signs nothing; the
comparison finds a signed program and its unsigned build the same, and a changed byte a
difference."""

import os
import shutil
import subprocess
import sys

import pytest
from conftest import ROOT

import pki
import test_release_msi as packages

SIGN = ROOT / "packaging/windows/sign.sh"
COMPARE = ROOT / "packaging/windows/compare-signed.sh"
PROGRAM = r"""#include <windows.h>
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show)
{
    return MessageBoxA(NULL, "A fixture in the place of the program", "fixture", MB_OK) == 0;
}
"""

pytestmark = pytest.mark.skipif(not all(shutil.which(tool) for tool in ("osslsigncode", "openssl",
                                                                       "i686-w64-mingw32-gcc")),
                                reason="osslsigncode, openssl or the 32-bit MinGW compiler is missing "
                                       "(scripts/packages/test.txt)")


@pytest.fixture(scope="module")
def keys(tmp_path_factory):
    """The throwaway authority and key, and the time-stamping service, serving."""
    folder = pki.make(str(tmp_path_factory.mktemp("pki")))
    address, server = pki.serving(folder)
    yield {"folder": folder, "ca": os.path.join(folder, "ca.pem"), "tsa": address,
           "env": {"LUNAR_SIGN_PKCS12": os.path.join(folder, "signing.p12"),
                   "LUNAR_SIGN_PASSWORD_FILE": os.path.join(folder, "password")}}
    server.shutdown()


@pytest.fixture(scope="module")
def unsigned(tmp_path_factory):
    folder = tmp_path_factory.mktemp("program")
    (folder / "program.c").write_text(PROGRAM)
    subprocess.run(["i686-w64-mingw32-gcc", "-Os", "-mwindows", "-Wl,--no-insert-timestamp", "-o",
                    str(folder / "program.exe"), str(folder / "program.c")], check=True)
    archive = packages.make_zip(folder / "files")
    packages.make_msi(archive, folder / "program.msi", arch="i686")
    return {"exe": folder / "program.exe", "msi": folder / "program.msi"}


@pytest.fixture
def recording(tmp_path):
    """osslsigncode behind a stand-in first on PATH that writes down each command line it gets."""
    bin_folder = tmp_path / "bin"
    bin_folder.mkdir()
    log = tmp_path / "osslsigncode.log"
    real = shutil.which("osslsigncode")
    (bin_folder / "osslsigncode").write_text('#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec "%s" "$@"\n' % (log, real))
    (bin_folder / "osslsigncode").chmod(0o755)
    return {"PATH": "%s:%s" % (bin_folder, os.environ["PATH"])}, log


def sign(files, env, url="http://garden.example.org"):
    return subprocess.run(["bash", str(SIGN), "--url", url, *map(str, files)], capture_output=True, text=True,
                          env=dict(os.environ, **env), timeout=120)


def verify(path, keys):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", keys["ca"], "-TSA-CAfile", keys["ca"], str(path)],
                          capture_output=True, text=True, timeout=60)


def compare(signed, unsigned):
    return subprocess.run(["bash", str(COMPARE), str(signed), str(unsigned)], capture_output=True, text=True,
                          timeout=60)


@pytest.mark.parametrize("kind", ["exe", "msi"])
@pytest.mark.parametrize("stamped", [False, True], ids=["", "time-stamped"])
def test_what_is_signed_verifies_against_the_authority(keys, unsigned, recording, tmp_path, kind, stamped):
    path = tmp_path / ("signed." + kind)
    shutil.copy(unsigned[kind], path)
    env, log = recording
    env = dict(env, **keys["env"], **({"LUNAR_SIGN_TIMESTAMP_URL": keys["tsa"]} if stamped else {}))
    done = sign([path], env)
    assert done.returncode == 0, done.stderr
    checked = verify(path, keys)
    assert checked.returncode == 0, checked.stdout + checked.stderr
    assert ("Timestamp Server Signature verification: ok" in checked.stdout) == stamped, checked.stdout
    # The password reached osslsigncode as the name of its file, and nothing shows it.
    commands = log.read_text()
    assert "-readpass %s" % keys["env"]["LUNAR_SIGN_PASSWORD_FILE"] in commands, commands
    shown = commands + done.stdout + done.stderr
    assert pki.PASSWORD not in shown and "PRIVATE KEY" not in shown, shown
    key = subprocess.run(["openssl", "pkey", "-in", os.path.join(keys["folder"], "signing.key"), "-outform", "DER"],
                         capture_output=True, check=True).stdout
    data = path.read_bytes()
    assert pki.PASSWORD.encode() not in data and key[-64:] not in data, "the signed file holds the key or its password"
    assert sorted(os.listdir(tmp_path)) == ["bin", "osslsigncode.log", path.name], "signing left files behind"


@pytest.mark.parametrize("variables, message", [
    ({"LUNAR_SIGN_PKCS12": "signing.p12"}, "needs both LUNAR_SIGN_PKCS12 and LUNAR_SIGN_PASSWORD_FILE"),
    ({"LUNAR_SIGN_PASSWORD_FILE": "password"}, "needs both LUNAR_SIGN_PKCS12 and LUNAR_SIGN_PASSWORD_FILE"),
    ({"LUNAR_SIGN_TIMESTAMP_URL": "http://127.0.0.1:9/"}, "needs both"),
    ({"LUNAR_SIGN_PKCS12": "signing.p12", "LUNAR_SIGN_PASSWORD_FILE": "no-such-file"}, "cannot read"),
])
def test_half_a_key_signs_nothing(keys, unsigned, tmp_path, variables, message):
    path = tmp_path / "program.exe"
    shutil.copy(unsigned["exe"], path)
    env = {name: os.path.join(keys["folder"], value) if not value.startswith("http") else value
           for name, value in variables.items()}
    env = dict({"LUNAR_SIGN_PKCS12": "", "LUNAR_SIGN_PASSWORD_FILE": "", "LUNAR_SIGN_TIMESTAMP_URL": ""}, **env)
    done = sign([path], env)
    assert done.returncode == 2 and message in done.stderr, done.stderr
    assert path.read_bytes() == unsigned["exe"].read_bytes()


def test_a_wrong_password_signs_nothing(keys, unsigned, tmp_path):
    path = tmp_path / "program.exe"
    shutil.copy(unsigned["exe"], path)
    (tmp_path / "wrong").write_text("not the password\n")
    done = sign([path], dict(keys["env"], LUNAR_SIGN_PASSWORD_FILE=str(tmp_path / "wrong")))
    assert done.returncode == 1 and "signing %s failed" % path in done.stderr, done.stderr
    assert path.read_bytes() == unsigned["exe"].read_bytes()
    assert sorted(os.listdir(tmp_path)) == ["program.exe", "wrong"]


@pytest.fixture(scope="module")
def signed(keys, unsigned, tmp_path_factory):
    path = tmp_path_factory.mktemp("signed") / "program.exe"
    shutil.copy(unsigned["exe"], path)
    assert sign([path], dict(keys["env"], LUNAR_SIGN_TIMESTAMP_URL=keys["tsa"])).returncode == 0
    return path


def changed(source, folder, offset, name):
    """A copy of a file with the byte at 'offset' (from the end, when negative) changed."""
    data = bytearray(source.read_bytes())
    data[offset] ^= 0xFF
    path = folder / name
    path.write_bytes(bytes(data))
    return path


def checksum_offset(path):
    data = path.read_bytes()
    return int.from_bytes(data[0x3C:0x40], "little") + 88


@pytest.mark.parametrize("case, expected", [
    ("the signed program and its unsigned build", "same: "),
    ("one byte of the program changed", "differ: 1 bytes differ outside the PE checksum"),
    ("the unsigned build's checksum changed", "same: "),
    ("one byte more", "differ: without its signature"),
    ("two unsigned programs", "differ: "),
])
def test_the_comparison_allows_only_what_signing_changes(signed, unsigned, tmp_path, case, expected):
    first, second = signed, unsigned["exe"]
    if case == "one byte of the program changed":
        second = changed(unsigned["exe"], tmp_path, 0x500, "changed.exe")
    elif case == "the unsigned build's checksum changed":
        second = changed(unsigned["exe"], tmp_path, checksum_offset(unsigned["exe"]), "checksum.exe")
    elif case == "one byte more":
        second = tmp_path / "longer.exe"
        second.write_bytes(unsigned["exe"].read_bytes() + b"\0" * 9)
    elif case == "two unsigned programs":
        first = unsigned["exe"]
    done = compare(first, second)
    assert done.stdout.startswith(expected), done.stdout + done.stderr
    # The fixture's length is no multiple of 8, so that the padding is tried.
    assert expected != "same: " or " 0 bytes of zero padding" not in done.stdout, done.stdout
    assert done.returncode == (0 if expected == "same: " else 1), done.stdout

