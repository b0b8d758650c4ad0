# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The Windows Installer package under Wine, used as a user would, in one fresh Wine prefix of the
package's architecture (a 64-bit Windows for the x86_64 package, a 32-bit one for the i686
package): 'msiexec /i PACKAGE /qn' installs the program into the user's programs folder, with a
Start menu shortcut to it (its name, target, description and icon) and an "Apps and features"
entry (name, version, publisher, help link, icon, uninstall command); the program starts through
the shortcut, from where it was installed, with its window, title and day list; the same package
again repairs what was deleted; uninstalling through the entry's own command leaves nothing
behind; an older-labelled package is replaced by this one, and cannot replace it.

Environment: LUNAR_MSI the package and LUNAR_ZIP the zip it was made of (the older package is
made of that zip with the release tool), LUNAR_ARCH its architecture (x86_64, the default, or
i686), LUNAR_VERSION the program's version, LUNAR_SITE its web
address, LUNAR_SCRATCH where the logs go; for the test marked 'program', LUNAR_PROBE the layout
probe. packaging/windows/test-wine.sh runs it on the real package; the suite (windows_installer)
on a package of small fixture files, without the 'program' test.

Wine (8 and 10) writes the "Apps and features" entry of every package under HKLM, where Windows
writes a per-user product's under HKCU; the per-user registration itself (the product under
HKCU\\Software\\Microsoft\\Installer) is where Windows has it."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import uuid
import zipfile

import pytest

import calendar_facts as facts
from driver import x11
from driver.errors import listing, setting
from driver.waiting import wait_until
import wine_program

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
PER_USER_PRODUCTS = r"HKCU\Software\Microsoft\Installer\Products"
# What Windows Installer keeps of its own once a package is gone: folders, empty, and registry
# keys, empty, below these.
INSTALLERS_OWN_FOLDERS = ("AppData/Roaming/Microsoft/Installer", "windows/Installer")
INSTALLERS_OWN_KEYS = (r"Software\Microsoft\Installer", r"Software\Microsoft\Windows\CurrentVersion\Installer",
                       r"Software\Microsoft\Windows\CurrentVersion\Uninstall")
# Wine's own: a key for each display it meets, and its settings (a program's mouse settings).
# Wine 8 exports the display's key under CurrentControlSet, Wine 10 under ControlSet001, which
# CurrentControlSet links to.
WINES_OWN_KEYS = (r"System\CurrentControlSet\Control\Video", r"System\ControlSet001\Control\Video",
                  r"Software\Wine")
# The machine type of each package's programs, which picks the Wine for it (wine_program.WINES).
MACHINES = {"x86_64": 0x8664, "i686": 0x014C}


def squashed(guid):
    """A GUID as Windows Installer writes it into its registry keys."""
    hexes = guid.strip("{}").replace("-", "")
    first = [hexes[:8][::-1], hexes[8:12][::-1], hexes[12:16][::-1]]
    rest = "".join(hexes[i:i + 2][::-1] for i in range(16, 32, 2))
    return ("".join(first) + rest).upper()


def msi_property(package, name):
    rows = subprocess.run(["msiinfo", "export", package, "Property"], capture_output=True, text=True,
                          check=True).stdout.splitlines()
    values = dict(row.split("\t", 1) for row in rows[3:] if "\t" in row)
    return values[name]


def architecture():
    arch = os.environ.get("LUNAR_ARCH", "x86_64")
    assert arch in MACHINES, "LUNAR_ARCH is %r, not one of %s" % (arch, ", ".join(MACHINES))
    return arch


class Prefix:
    """A fresh Wine prefix of the architecture's Windows, and what Windows tools say in it."""

    def __init__(self, folder, wine):
        self.folder, self.wine = folder, wine
        self.environment = dict(os.environ, WINEPREFIX=os.path.join(folder, "prefix"), WINEDEBUG="-all",
                                WINEARCH=wine.prefix_architecture)
        self.run("wineboot", "-i", env={"WINEDLLOVERRIDES": "mscoree,mshtml="})
        subprocess.run([wine.server, "-w"], env=self.environment, timeout=120)
        # One server for the whole file: every Wine command after the first then takes a fraction
        # of a second, not the seconds of starting Wine's services again.
        subprocess.run([wine.server, "-p"], env=self.environment, timeout=30, check=True)
        # The first command starts the services, which write their own keys (the display's).
        self.run("reg", "query", r"HKCU\Software")
        self.user = [name for name in os.listdir(self.drive("users")) if name != "Public"][0]
        self.profile = self.drive("users", self.user)

    def drive(self, *parts):
        return os.path.join(self.environment["WINEPREFIX"], "drive_c", *parts)

    def run(self, *command, env=None, timeout=180):
        """A Wine command's exit status. Its output goes to a log, not a pipe: the services Wine
        starts with the first command hold on to their descriptors while the server runs."""
        with open(os.path.join(self.folder, "wine.log"), "a") as log:
            return subprocess.run([self.wine.loader, *command], env=dict(self.environment, **(env or {})),
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log, timeout=timeout).returncode

    def msiexec(self, *arguments):
        return self.run("msiexec", *arguments, "/qn")

    def export(self, key):
        """The text 'reg export' writes of a registry key, or None if there is no such key."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "key.reg")
            if self.run("reg", "export", key, path, "/y") != 0 or not os.path.exists(path):
                return None
            with open(path, encoding="utf-16") as f:
                return re.sub(r"\\\n\s*", "", f.read())

    def values(self, key):
        """The values of a registry key as 'reg export' writes them, or None if there is no key."""
        text = self.export(key)
        if text is None:
            return None
        values = {}
        for line in text.splitlines():
            match = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line)
            if not match:
                continue
            name, raw = match.groups()
            if raw.startswith('"'):
                values[name] = re.sub(r"\\(.)", r"\1", raw[1:-1])
            elif raw.startswith("dword:"):
                values[name] = int(raw[6:], 16)
            elif raw.startswith("hex(2):"):
                values[name] = bytes.fromhex(raw[7:].replace(",", "")).decode("utf-16-le").rstrip("\0")
        return values

    def snapshot(self):
        """Every file and folder of drive C:, and every registry key with its values."""
        top = self.drive()
        files = {os.path.relpath(os.path.join(path, name), top)
                 for path, folders, names in os.walk(top) for name in folders + names}
        keys = {}
        for root in ("HKLM", "HKCU"):
            key = None
            for line in self.export(root).splitlines():
                if line.startswith("["):
                    key = line[1:-1].split("\\", 1)[-1] if "\\" in line else ""
                    key = root + ":" + key
                    keys[key] = []
                elif key and line.strip():
                    keys[key].append(line)
        return files, keys

    def windows_path(self, path):
        """A path of this prefix as Windows writes it (C:\\users\\...)."""
        return "C:\\" + os.path.relpath(path, self.drive()).replace("/", "\\")


@pytest.fixture(scope="module")
def prefix():
    chosen = wine_program.WINES[MACHINES[architecture()]]
    if not os.access(chosen.loader, os.X_OK):
        pytest.skip("%s is not installed: %s" % (chosen.loader, chosen.package))
    folder = tempfile.mkdtemp(prefix="lunar-installer.")
    try:
        wine = Prefix(folder, chosen)
        wine.before = wine.snapshot()
        yield wine
    finally:
        subprocess.run([chosen.server, "-k"], env=dict(os.environ, WINEPREFIX=os.path.join(folder, "prefix")),
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)


class Package:
    def __init__(self, path, archive, version):
        self.path, self.archive, self.version = path, archive, version
        self.product_code = msi_property(path, "ProductCode")
        with zipfile.ZipFile(archive) as z:
            self.files = {name.split("/", 1)[1]: z.read(name) for name in z.namelist() if not name.endswith("/")}


@pytest.fixture(scope="module")
def package():
    return Package(setting("LUNAR_MSI"), setting("LUNAR_ZIP"), setting("LUNAR_VERSION"))


def older_version(version):
    """A version before this one: the last part that is not 0 made one less ("1.0.3": "1.0.2")."""
    parts = [int(part) for part in version.split(".")]
    last = max(i for i, part in enumerate(parts) if part) if any(parts) else None
    assert last is not None, "no version is older than %s" % version
    parts[last] -= 1
    return ".".join(map(str, parts))


@pytest.fixture(scope="module")
def older(package, site, scratch_for_module):
    """The same program labelled with an older version, one of its texts different, as the release
    tool makes a package of it."""
    version = older_version(package.version)
    folder = os.path.join(scratch_for_module, "older")
    os.makedirs(folder, exist_ok=True)
    archive = os.path.join(folder, "older.zip")
    with zipfile.ZipFile(package.archive) as z, zipfile.ZipFile(archive, "w") as out:
        for info in z.infolist():
            data = z.read(info)
            out.writestr(info, data + b"\r\nAn older release.\r\n" if info.filename.endswith("SOURCES.txt") else data)
    path = os.path.join(folder, "older.msi")
    done = subprocess.run([sys.executable, os.path.join(ROOT, "packaging/windows/release"), "msi",
                           "--wxs", os.path.join(ROOT, "packaging/windows/lunar-calendar.wxs"), "--zip", archive,
                           "--version", version, "--arch", architecture(), "--site", site,
                           "--icon", os.path.join(ROOT, "app/icons/lunar-calendar.ico"), "--epoch", "1300000000",
                           "--out", path], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, "the release tool made no older package: " + done.stderr
    return Package(path, archive, version)


def install_folder(wine):
    return os.path.join(wine.profile, "AppData", "Local", "Programs", "lunar-calendar")


def shortcut_path(wine):
    return os.path.join(wine.profile, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                        facts.INSTALLER_NAME + ".lnk")


def entry(wine, package):
    """The "Apps and features" entry of the package's product: (where, its values), or None."""
    for root in ("HKCU", "HKLM"):
        values = wine.values("%s\\%s\\%s" % (root, UNINSTALL, package.product_code))
        if values is not None:
            return root, values
    return None


def uninstall_everything(wine, *packages):
    for each in packages:
        found = entry(wine, each)
        if found:
            assert uninstall(wine, found[1]) == 0


def uninstall(wine, values):
    """Runs the entry's own uninstall command, as "Apps and features" does, without its dialogs."""
    command = values["UninstallString"].split()
    assert command[0].lower() == "msiexec.exe", "the uninstall command is %r" % values["UninstallString"]
    return wine.run(*command, "/qn")


@pytest.fixture
def installed(prefix, package, older):
    """The package installed, and nothing else of the calendar."""
    uninstall_everything(prefix, older)
    if entry(prefix, package) is None:
        status = prefix.msiexec("/i", package.path)
        assert status == 0, "msiexec /i %s /qn ended with status %d" % (package.path, status)
    return prefix


class Shortcut:
    """What a shell link (.lnk, MS-SHLLINK) holds: its target, working folder, description and
    icon."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        assert data[:4] == b"L\0\0\0", "%s is not a shell link" % path
        flags = struct.unpack_from("<I", data, 0x14)[0]
        offset = 0x4C
        if flags & 0x1:  # the target's ID list
            offset += 2 + struct.unpack_from("<H", data, offset)[0]
        self.target = None
        if flags & 0x2:  # the link info: the target's local path
            size, header = struct.unpack_from("<II", data, offset)
            base = struct.unpack_from("<I", data, offset + 16)[0]
            if header >= 0x24:
                unicode_base = struct.unpack_from("<I", data, offset + 28)[0]
                end = data.index(b"\0\0", offset + unicode_base)
                end += (end - offset - unicode_base) % 2
                self.target = data[offset + unicode_base:end].decode("utf-16-le")
            else:
                self.target = data[offset + base:data.index(b"\0", offset + base)].decode("mbcs" if os.name == "nt" else "latin-1")
            offset += size
        strings = {}
        wide = bool(flags & 0x80)
        for bit, name in ((0x4, "description"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
                          (0x40, "icon")):
            if flags & bit:
                count = struct.unpack_from("<H", data, offset)[0]
                size = count * (2 if wide else 1)
                raw = data[offset + 2:offset + 2 + size]
                strings[name] = raw.decode("utf-16-le" if wide else "latin-1").rstrip("\0")
                offset += 2 + size
        self.description = strings.get("description")
        self.folder = strings.get("folder")
        self.icon = strings.get("icon")


def unix_path(wine, windows_path):
    assert windows_path and windows_path[:3].upper() == "C:\\", "not a path on drive C: %r" % windows_path
    return os.path.join(wine.drive(), *windows_path[3:].split("\\"))


def same_bytes(path, data):
    with open(path, "rb") as f:
        return f.read() == data


# --- the package installed ------------------------------------------------------------------

def test_the_program_is_in_the_users_programs_folder(installed, package):
    folder = install_folder(installed)
    found = sorted(os.listdir(folder)) if os.path.isdir(folder) else "no such folder"
    assert found == sorted(package.files), "%s holds %s, not the zip's files" % (folder, found)
    differing = [name for name, data in package.files.items() if not same_bytes(os.path.join(folder, name), data)]
    assert not differing, "installed files differ from the zip's: %s" % differing


def test_the_start_menu_shortcut_points_at_the_program(installed):
    path = shortcut_path(installed)
    menu = os.path.dirname(path)
    assert os.path.isfile(path), "no %s in the Start menu; it holds %s" % (os.path.basename(path), os.listdir(menu))
    link = Shortcut(path)
    folder = installed.windows_path(install_folder(installed))
    assert link.target == folder + "\\lunar-calendar.exe", "the shortcut's target is %r" % link.target
    assert link.folder.rstrip("\\") == folder, "the shortcut starts the program in %r" % link.folder
    assert link.description == facts.INSTALLER_DESCRIPTION, "the shortcut's description is %r" % link.description
    icon = unix_path(installed, link.icon)
    assert same_bytes(icon, open(os.path.join(ROOT, "app/icons/lunar-calendar.ico"), "rb").read()), \
        "the shortcut's icon %s is not the program's icon" % link.icon


def test_apps_and_features_has_the_entry(installed, package, site):
    where, values = entry(installed, package)
    folder = installed.windows_path(install_folder(installed)) + "\\"
    expected = {"DisplayName": facts.INSTALLER_NAME, "DisplayVersion": package.version,
                "Publisher": facts.INSTALLER_PUBLISHER, "HelpLink": facts.web_address(site),
                "URLInfoAbout": facts.web_address(site), "InstallLocation": folder,
                "Language": facts.INSTALLER_LANGUAGE, "NoModify": 1,
                "UninstallString": "MsiExec.exe /X" + package.product_code}
    found = {name: values.get(name) for name in expected}
    assert found == expected, "the %s entry %s differs from %s" % (where, found, expected)
    # The product is registered for this user, where "Apps and features" takes its icon from.
    product = installed.values("%s\\%s" % (PER_USER_PRODUCTS, squashed(package.product_code)))
    assert product is not None, "the product is not registered for the user (%s)" % PER_USER_PRODUCTS
    assert product.get("ProductName") == facts.INSTALLER_NAME, "registered as %r" % product.get("ProductName")
    icon = unix_path(installed, product.get("ProductIcon"))
    assert same_bytes(icon, open(os.path.join(ROOT, "app/icons/lunar-calendar.ico"), "rb").read()), \
        "the product's icon %s is not the program's icon" % product.get("ProductIcon")


def running_programs(wine):
    """{process id: its command} of the programs named lunar-calendar.exe in this prefix."""
    found = {}
    for pid in (int(name) for name in os.listdir("/proc") if name.isdigit()):
        try:
            with open("/proc/%d/environ" % pid, "rb") as f:
                environment = f.read().split(b"\0")
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                command = f.read().decode(errors="replace").split("\0")[0]
        except OSError:
            continue
        if ("WINEPREFIX=%s" % wine.environment["WINEPREFIX"]).encode() in environment and \
                command.lower().endswith("lunar-calendar.exe"):
            found[pid] = command
    return found


@pytest.fixture
def started(installed):
    """Ends, after the test, the programs it started in the prefix (they are not its children:
    Wine's server starts them)."""
    yield installed
    for pid in running_programs(installed):
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
    assert wait_until(lambda: not running_programs(installed), 10), "the program did not end"


@pytest.mark.program
@pytest.mark.tools("xdotool", "import", "compare")
def test_the_installed_program_starts_through_the_shortcut(started, start, layout, scratch):
    """Started as the Start menu starts it: the shell (start.exe) runs the shortcut's target in the
    shortcut's working folder. (Wine 8's start.exe also opened the shell link itself and waited
    for the program; Wine 10's returns at once, with status 4, and the exit status is lost.)"""
    link = Shortcut(shortcut_path(started))
    program = start(executable=started.wine.loader, args=["start", "/wait", "/d", link.folder, link.target],
                    env={"WINEPREFIX": started.environment["WINEPREFIX"], "WINEDEBUG": "-all",
                         "WINEARCH": started.wine.prefix_architecture}, qt_platform=None,
                    stderr=os.path.join(scratch, "program.log"))
    window = wine_program.client_window(facts.TITLE, layout["FrmMain"][2:])
    client, _ = window.placed()
    assert client[2:] == layout["FrmMain"][2:], f"the client area is {client.width}x{client.height}"
    folder = started.windows_path(install_folder(started))
    commands = list(running_programs(started).values())
    assert commands == [folder + "\\lunar-calendar.exe"], "the program runs as %s, not from %s" % (commands, folder)
    # The day list: a click on another day shows other advice.
    advice = layout["FrmMain.LblContent"]
    first = wine_program.picture(window, scratch, "advice-start", advice)
    window.click(layout["FrmMain.ListBoxLeft"])
    assert wait_until(lambda: not x11.same_picture(
        first, wine_program.picture(window, scratch, "advice-other", advice)), 5), \
        "a click in the day list left the advice as it was"
    window.close_with_alt_f4()
    status = program.exit_status(timeout=20)
    assert status == 0, "after Alt+F4 the program (through start /wait) ended with status %s" % status


def test_the_same_package_again_repairs(installed, package):
    exe = os.path.join(install_folder(installed), "lunar-calendar.exe")
    sources = os.path.join(install_folder(installed), "SOURCES.txt")
    os.remove(exe)
    os.remove(shortcut_path(installed))
    with open(sources, "w") as f:
        f.write("changed by the user\n")
    status = installed.msiexec("/i", package.path)
    assert status == 0, "installing the same package again ended with status %d" % status
    assert os.path.isfile(exe) and same_bytes(exe, package.files["lunar-calendar.exe"]), \
        "installing the same package again did not bring back the deleted program"
    assert same_bytes(sources, package.files["SOURCES.txt"]), "installing the same package again left a changed file"
    assert os.path.isfile(shortcut_path(installed)), "installing the same package again did not bring back the shortcut"


def leftovers(wine, package):
    """What is there after uninstalling and was not before: files, folders and registry keys, but
    for Windows Installer's own, empty; and any value that names the product."""
    files, keys = wine.snapshot()
    before_files, before_keys = wine.before
    new_files = [path for path in sorted(files - before_files)
                 if not (path.endswith(INSTALLERS_OWN_FOLDERS) and not os.listdir(wine.drive(path)))]
    new_keys = [key for key in sorted(set(keys) - set(before_keys))
                if not key.split(":", 1)[1].startswith(WINES_OWN_KEYS)
                and (keys[key] or not key.split(":", 1)[1].startswith(INSTALLERS_OWN_KEYS))]
    names = (package.product_code.strip("{}"), squashed(package.product_code), squashed(facts.UPGRADE_CODE),
             "lunar-calendar")
    naming = sorted({key for key, lines in keys.items() for line in lines + [key]
                     if line not in before_keys.get(key, []) and any(name.lower() in line.lower() for name in names)})
    return new_files + new_keys + naming


def test_uninstalling_through_the_entry_leaves_nothing(installed, package):
    _, values = entry(installed, package)
    status = uninstall(installed, values)
    assert status == 0, "%s /qn ended with status %d" % (values["UninstallString"], status)
    left = leftovers(installed, package)
    assert not left, "left after uninstalling: %s" % listing(left)


# --- an older package, and this one -----------------------------------------------------------

def test_this_package_replaces_an_older_one(prefix, package, older):
    uninstall_everything(prefix, package, older)
    assert prefix.msiexec("/i", older.path) == 0, "the older package did not install"
    assert entry(prefix, older)[1]["DisplayVersion"] == older.version
    status = prefix.msiexec("/i", package.path)
    assert status == 0, "installing this package over the older one ended with status %d" % status
    assert entry(prefix, older) is None, "the older release's entry is still there"
    assert entry(prefix, package)[1]["DisplayVersion"] == package.version
    related = prefix.values(r"HKCU\Software\Microsoft\Installer\UpgradeCodes\%s" % squashed(facts.UPGRADE_CODE))
    assert related is not None and set(related) == {squashed(package.product_code)}, \
        "the products of the calendar's upgrade code: %s" % related
    sources = os.path.join(install_folder(prefix), "SOURCES.txt")
    assert same_bytes(sources, package.files["SOURCES.txt"]), "SOURCES.txt is still the older release's"
    assert not leftovers_of(prefix, older), "the older release left its registration behind"


def leftovers_of(wine, package):
    _, keys = wine.snapshot()
    return [key for key in keys if squashed(package.product_code) in key or package.product_code in key]


def test_an_older_package_does_not_replace_this_one(prefix, package, older):
    uninstall_everything(prefix, older)
    if entry(prefix, package) is None:
        assert prefix.msiexec("/i", package.path) == 0
    status = prefix.msiexec("/i", older.path)
    assert status != 0, "the older package installed over this one"
    assert entry(prefix, older) is None, "the older package registered itself beside this one"
    assert entry(prefix, package) is not None, "this package's entry went"
    assert same_bytes(os.path.join(install_folder(prefix), "SOURCES.txt"), package.files["SOURCES.txt"])
    _, values = entry(prefix, package)
    assert uninstall(prefix, values) == 0
    left = leftovers(prefix, package)
    assert not left, "left after the upgrades and uninstalling: %s" % listing(left)
