# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Checks the Windows resources of lunar-calendar as the build generates them: the resource script
compiles with the 32-bit MinGW resource compiler, the compiled resources hold the program icon
MAINICON, manifest 1 and the version information of the project's version, and the icon and
manifest files themselves are what Windows needs. The resources are linked alone into a PE file
and read from it as the release check reads the program (packaging/windows/release/pe.py).

    /usr/bin/python3 tests/check_windows_resources.py <source-dir> <resource-script> <manifest> <version> <scratch-dir>

Prints one line per failed check and exits 1 if any failed; exits 77 (skipped) when the MinGW
binutils or Python's pefile are not installed, 2 on wrong usage."""

import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

# The release tool's reader, beside this folder; importing it leaves no bytecode in the source.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "windows"))
from release import ReleaseError, exe, pe  # noqa: E402

WINDRES = "i686-w64-mingw32-windres"
LINKER = "i686-w64-mingw32-ld"
ICON_FILE = "app/icons/lunar-calendar.ico"
# The PNG images the icon is made of, by their size in pixels.
PNG_SIZES = [16, 32, 48, 64, 128, 256]
# The manifest's dependency on the themed common controls, and the one Windows version id it
# declares: Qt 6 runs on Windows 10 and 11 only, which share it.
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                   "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}
WINDOWS_10_AND_11 = "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"
VERSION_RESOURCE = 1
# The version information's strings, beside FileVersion and ProductVersion (the program's version).
VERSION_STRINGS = {
    "ProductName": "Lunar planting calendar",
    "OriginalFilename": "lunar-calendar.exe",
    "InternalName": "lunar-calendar",
    "FileDescription": "Lunar planting calendar for March 2011",
    "LegalCopyright": "Copyright (C) 2011-2026 The Lunar Calendar developers. MIT License; the components built in "
                      "under their own licences, see THIRD-PARTY-NOTICES.txt.",
}

failures = []


def fail(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


def finish():
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)


def check_icon_file(src):
    path = os.path.join(src, ICON_FILE)
    try:
        with open(path, "rb") as f:
            images = pe.icon_file_images(f.read(), ICON_FILE)
    except (OSError, ReleaseError) as error:
        fail("cannot read %s: %s" % (ICON_FILE, error))
    else:
        if images != exe.ICON_IMAGES:
            fail("%s holds %s, not %s" % (ICON_FILE, exe.images_text(images), exe.images_text(exe.ICON_IMAGES)))
    for size in PNG_SIZES:
        name = "app/icons/lunar-calendar-%d.png" % size
        try:
            with open(os.path.join(src, name), "rb") as f:
                header = f.read(26)
        except FileNotFoundError:
            fail("%s is missing" % name)
            continue
        # The IHDR chunk, first: width and height, bit depth 8 and colour type 6 (RGBA).
        if header != b"\x89PNG\r\n\x1a\n" + struct.pack(">I4sIIBB", 13, b"IHDR", size, size, 8, 6):
            fail("%s is not an 8-bit RGBA PNG of %dx%d pixels" % (name, size, size))


def local(element):
    """An element's name without its namespace."""
    return element.tag.rsplit("}", 1)[-1]


def check_manifest(manifest, file_version):
    if not os.path.isfile(manifest) or os.path.getsize(manifest) == 0:
        fail("the manifest %s is missing or empty" % manifest)
        return
    try:
        root = ElementTree.parse(manifest).getroot()
    except ElementTree.ParseError as error:
        fail("the manifest is not well-formed XML: %s" % error)
        return
    elements = list(root.iter())

    def named(element_name, **attributes):
        return [e for e in elements
                if local(e) == element_name and all(e.get(k) == v for k, v in attributes.items())]

    controls = named("assemblyIdentity", name=COMMON_CONTROLS["name"])
    if not controls:
        fail("manifest: no dependency on %s" % COMMON_CONTROLS["name"])
    for attribute, value in COMMON_CONTROLS.items():
        if controls and controls[0].get(attribute) != value:
            fail('manifest: the Common-Controls dependency lacks %s="%s"' % (attribute, value))

    program = named("assemblyIdentity", name="LunarCalendar.LunarCalendar")
    if not program:
        fail("manifest: no assemblyIdentity of the program")
    elif program[0].get("version") != file_version:
        fail('manifest: the program\'s assemblyIdentity is not version="%s"' % file_version)

    level = named("requestedExecutionLevel")
    if not level:
        fail("manifest: no requestedExecutionLevel")
    for attribute, value in (("level", "asInvoker"), ("uiAccess", "false")):
        if level and level[0].get(attribute) != value:
            fail('manifest: requestedExecutionLevel is not %s="%s"' % (attribute, value))

    declared = [e.get("Id", "") for e in named("supportedOS")]
    if declared != ["{%s}" % WINDOWS_10_AND_11]:
        fail("manifest: declares the Windows versions %s, not Windows 10 and 11 alone (%s)"
             % (" ".join(declared) or "none", WINDOWS_10_AND_11))

    # Qt chooses the DPI awareness itself and cannot change one the manifest fixed.
    if any(local(e).lower().startswith("dpiaware") for e in elements):
        fail("manifest: sets a DPI awareness, which Qt must be left to choose")


def run(command, cwd, what):
    """Runs a MinGW tool; on failure, a check named WHAT fails with the tool's words."""
    try:
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        fail("%s did not finish in 20 s" % what)
        return False
    if done.returncode != 0:
        fail("%s failed: %s" % (what, " | ".join(line for line in (done.stdout + done.stderr).splitlines() if line)))
    return done.returncode == 0


def check_version(resources, file_version, numbers):
    try:
        version = pe.version_information(resources, VERSION_RESOURCE)
    except ReleaseError as error:
        fail("resources: %s" % error)
        return
    for what, found in (("FILEVERSION", version.file), ("PRODUCTVERSION", version.product)):
        if found != numbers:
            fail("resources: VERSIONINFO fixed %s is %s, not %s" % (what, ".".join(map(str, found)), file_version))
    wanted = dict(VERSION_STRINGS, FileVersion=file_version, ProductVersion=file_version)
    for key, value in wanted.items():
        if version.strings.get(key) != value:
            fail('resources: VERSIONINFO string %s is %s, not "%s"'
                 % (key, '"%s"' % version.strings[key] if key in version.strings else "missing", value))


def usage_error(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def main(arguments):
    if len(arguments) != 5:
        usage_error("usage: %s <source-dir> <resource-script> <manifest> <version> <scratch-dir>" % sys.argv[0])
    src, rc, manifest, project_version, scratch = arguments
    scratch = os.path.abspath(scratch)
    if not os.path.isdir(src):
        usage_error("no source folder %s" % src)
    if not re.fullmatch(r"\d+\.\d+\.\d+", project_version):
        usage_error("not a version: %s" % project_version)
    # The four numbers Windows shows: the project's three and a zero.
    numbers = tuple(map(int, project_version.split("."))) + (0,)
    file_version = project_version + ".0"
    for tool in (WINDRES, LINKER):
        if not shutil.which(tool):
            print("SKIP: %s not found (install the Debian package binutils-mingw-w64-i686)" % tool)
            sys.exit(77)
    if pe.pefile is None:
        print("SKIP: Python's pefile not found (install the Debian package python3-pefile)")
        sys.exit(77)
    try:
        os.makedirs(scratch, exist_ok=True)
    except OSError as error:
        usage_error("cannot use scratch folder %s: %s" % (scratch, error))

    check_icon_file(src)
    check_manifest(manifest, file_version)

    # As the build does it, from another working directory; then the resources alone linked into a
    # PE file (it never runs: the entry point is a dummy), where they lie as Windows finds them.
    obj, program = os.path.join(scratch, "lunar-calendar-res.o"), os.path.join(scratch, "lunar-calendar-res.exe")
    for stale in (obj, program):
        if os.path.exists(stale):
            os.remove(stale)
    if not (run([WINDRES, os.path.abspath(rc), "-O", "coff", "-o", obj], scratch, "%s %s -O coff" % (WINDRES, rc))
            and run([LINKER, "--subsystem=windows", "--entry=0", "-o", program, obj], scratch,
                    "linking the resource object with %s" % LINKER)):
        finish()
    try:
        linked = pe.Program(program)
    except ReleaseError as error:
        fail(str(error))
        finish()

    # The icon and the manifest, as the release check finds them in the program.
    for passed, message in exe.resources(linked, manifest):
        if not passed:
            fail("resources: %s" % message)
    check_version(linked.resources, file_version, numbers)

    finish()
    print("Windows resources OK: %s %s, manifest %d, VERSIONINFO %s"
          % (exe.ICON, exe.images_text(exe.ICON_IMAGES), exe.MANIFEST, file_version))


if __name__ == "__main__":
    main(sys.argv[1:])
