# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The release check of lunar-calendar.exe, made without running it (packaging/windows/check-exe.sh
calls it through the command line): the file itself read as Windows reads it (pe.py), and the
archive that goes out with it. What the program must be stands first, as data; the checks below
only compare the file with it."""

import os
import tempfile
import zipfile

from . import ReleaseError, notices, pe

# --- What lunar-calendar.exe must be ----------------------------------------------------------
# A program of another Qt that imports other DLLs, or carries other resources, changes these lines,
# not the checks.

# The architectures: (machine, optional header magic) of the PE file.
KINDS = {"x86_64": (0x8664, 0x020B), "i686": (0x014C, 0x010B)}
# Windows GUI: no console window opens with the program.
SUBSYSTEM = 2
# Functions the program must import, by DLL (whose name Windows reads in any case): the web address
# goes to the browser through ShellExecuteA.
IMPORTS = {"SHELL32.dll": ["ShellExecuteA"]}
# The only DLLs it may import: those every Windows 10 and 11 installation has (no MinGW run-time,
# no Qt DLLs), and Windows' API sets.
SYSTEM_DLLS = [
    "advapi32", "authz", "bcrypt", "comctl32", "comdlg32", "crypt32", "d2d1", "d3d9", "d3d11", "d3d12", "dcomp",
    "dnsapi", "dwmapi", "dwrite", "dxgi", "gdi32", "gdiplus", "imm32", "iphlpapi", "kernel32", "mpr", "msvcrt",
    "netapi32", "ntdll", "ole32", "oleaut32", "secur32", "setupapi", "shcore", "shell32", "shlwapi", "user32",
    "userenv", "uxtheme", "version", "winmm", "winspool.drv", "ws2_32", "wtsapi32",
]
SYSTEM_DLL_PREFIXES = ["api-ms-win-"]
# The icon Windows shows for the program, as app/icons/lunar-calendar.ico holds it:
# (width, height, bits per pixel) of each image, smallest first.
ICON = "MAINICON"
ICON_IMAGES = [(16, 16, 32), (32, 32, 32), (48, 48, 32), (64, 64, 32), (128, 128, 32), (256, 256, 32)]
# The application manifest, as the build generated it.
MANIFEST = 1
# Qt's static plugins the program cannot do without, by the class name each carries in its
# metadata: the Windows platform plugin (without which it cannot start), the style plugin (Qt 6.7
# and later: the Windows 11 and Windows Vista styles) and the ICO image plugin. Debian's Qt 6.8
# links none into a static program unless asked (build.sh asks).
PLUGINS = ["QWindowsIntegrationPlugin", "QModernWindowsStylePlugin", "QICOPlugin"]
# The files of the archive, in its one folder.
ARCHIVE_FILES = ["lunar-calendar.exe", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "SOURCES.txt"]

# --- The checks -------------------------------------------------------------------------------


def is_system_dll(name):
    """NAME in lower case, with its .dll or without."""
    bare = name[:-len(".dll")] if name.endswith(".dll") else name
    return bare in SYSTEM_DLLS or name in SYSTEM_DLLS or name.startswith(tuple(SYSTEM_DLL_PREFIXES))


def images_text(images):
    return "[%s]" % ", ".join("%dx%d %d" % image for image in images)


def check(exe, arch, manifest, translation):
    """[(passed, what it says)] for the program file: its kind, subsystem, imports, resources and
    the translation inside."""
    try:
        program = pe.Program(exe)
        results = headers(program, arch) + imports(program) + resources(program, manifest)
    except ReleaseError as error:
        # Nothing of a file that is not a PE can be read but its bytes.
        results = [(False, str(error))]
    # Qt's translation is the program's data, wherever the build put it: found in the file's bytes.
    wanted = read_bytes(translation)
    name = os.path.basename(translation)
    data = read_bytes(exe)
    missing = [plugin for plugin in PLUGINS if plugin.encode() not in data]
    return results + [result(wanted in data, "Qt's Russian translation %s inside, byte for byte (%d bytes)"
                             % (name, len(wanted)),
                             "Qt's Russian translation %s is not inside (Qt's own menus would be English)" % name),
                      result(not missing, "Qt's plugins linked in: %s" % " ".join(PLUGINS),
                             "Qt's plugins are not linked in: %s (a static Qt 6.8 from Debian links none by itself)"
                             % " ".join(missing))]


def result(passed, what, failure):
    return (True, what) if passed else (False, failure)


def headers(program, arch):
    machine, magic = KINDS[arch]
    kind = pe.kind_name(machine, magic)
    gui = pe.SUBSYSTEMS[SUBSYSTEM]
    return [
        result((program.machine, program.magic) == (machine, magic), "%s executable" % kind,
               "not a %s executable: a %s one (machine 0x%04x, optional header magic 0x%04x)"
               % (kind, program.kind(), program.machine, program.magic)),
        result(program.subsystem == SUBSYSTEM, "%s subsystem" % gui,
               "subsystem %d (%s), not %d (%s): a console window would open with it"
               % (program.subsystem, pe.SUBSYSTEMS.get(program.subsystem, "unknown"), SUBSYSTEM, gui)),
    ]


def imports(program):
    results = [result(function in program.imports.get(dll.lower(), []), "imports %s from %s" % (function, dll),
                      "does not import %s from %s" % (function, dll))
               for dll, functions in IMPORTS.items() for function in functions]
    foreign = sorted(dll for dll in program.imports if not is_system_dll(dll))
    if not program.imports:
        return results + [(False, "no imported DLLs found")]
    return results + [result(not foreign, "imports only Windows system DLLs (%d DLLs)" % len(program.imports),
                             "imports DLLs that do not come with Windows: %s" % " ".join(foreign))]


def resources(program, manifest):
    try:
        images = pe.icon_images(program.resources, ICON)
        results = [result(images == ICON_IMAGES, "icon %s holds %s" % (ICON, images_text(images)),
                          "icon %s holds %s, not %s" % (ICON, images_text(images), images_text(ICON_IMAGES)))]
    except ReleaseError as error:
        results = [(False, str(error))]
    found = program.resources.get((pe.RT_MANIFEST, MANIFEST))
    if found is None:
        return results + [(False, "no manifest (RT_MANIFEST id %d) among the resources" % MANIFEST)]
    with open(manifest, "rb") as f:
        return results + [result(found == f.read(), "manifest (RT_MANIFEST id %d) is the program's manifest" % MANIFEST,
                                 "manifest (RT_MANIFEST id %d) differs from the program's manifest" % MANIFEST)]


def check_archive(archive, exe, translation, map_path, qt):
    """[(passed, what it says)] for the zip that goes out with the program: its files, this very
    program among them, and the notices of everything linked into it (notices.check)."""
    if not os.path.isfile(archive):
        return [(False, "no archive %s" % archive)]
    try:
        with zipfile.ZipFile(archive) as z:
            names = z.namelist()
            folder = names[0].split("/")[0] if names else ""
            missing = [name for name in ARCHIVE_FILES if "%s/%s" % (folder, name) not in names]
            if missing:
                return [(False, "the archive lacks %s (it holds: %s)" % (" ".join(missing), ", ".join(names)))]
            results = [(True, "the archive holds the program, its licence, the third-party notices and the text on "
                        "the sources"),
                       result(z.read(folder + "/lunar-calendar.exe") == read_bytes(exe),
                              "the archive's lunar-calendar.exe is the one checked here, byte for byte",
                              "the archive's lunar-calendar.exe is not the one checked here (%s)" % exe)]
            with tempfile.TemporaryDirectory() as work:
                z.extractall(work, [folder + "/LICENSE.txt", folder + "/THIRD-PARTY-NOTICES.txt"])
                return results + check_notices(os.path.join(work, folder), translation, map_path, qt)
    except zipfile.BadZipFile:
        return [(False, "%s is not a zip archive" % archive)]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def check_notices(unpacked, translation, map_path, qt):
    if not (map_path and os.path.isfile(map_path)) or not (qt and os.path.isdir(os.path.join(qt, "legal"))):
        return [(False, "the notices cannot be checked: no link map (%s) or no static Qt with its legal folder (%s)"
                 % (map_path, qt))]
    try:
        release = notices.Release(qt, map_path, translation, os.path.join(unpacked, "LICENSE.txt"))
        failures = notices.check(release, os.path.join(unpacked, "THIRD-PARTY-NOTICES.txt"))
    except (ReleaseError, OSError) as error:
        return [(False, "the notices cannot be checked: %s" % error)]
    if failures:
        return [(False, failure) for failure in failures]
    return [(True, "every component linked into the program has its notice and licence texts (%d components)"
             % len(release.linked))]
