# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The Windows Installer package (.msi): built from packaging/windows/lunar-calendar.wxs with
Debian's wixl (msitools 0.101) out of the very files of the zip, and its check.

wixl falls short in four ways, each made good here after it has run, and checked:
  - it drops every text that is not ASCII (the Russian names come out empty): the database gets
    the source's code page (a _ForceCodepage table), then each such text is written in with an SQL
    UPDATE, which msibuild encodes in that code page;
  - it ignores UpgradeVersion's IncludeMaximum: the Upgrade table's attributes are written anew;
  - it writes the template's language as 1033 and a random package code, and the summary's
    subject and author in UTF-8 where Windows reads the summary's code page: msibuild -s writes
    them anew, the texts in that code page;
  - it writes the time of the build into the summary, and the cabinet takes the files' own times:
    wixl runs under faketime at the commit's time, and the files carry that time.
The product code is derived from everything the package holds (the source, the version, the
architecture and the files), and the package code from the package itself, so that two builds
of the same files are the same package and any other content is another product, which replaces
this one (the upgrade code stays)."""

import hashlib
import importlib.util
import os
import re
import shutil
import subprocess
import tempfile
import time
import uuid
import xml.etree.ElementTree as ET
import zipfile

from . import ReleaseError

WIX = "{http://schemas.microsoft.com/wix/2006/wi}"
TEMPLATE_PLATFORM = {"x86_64": "x64", "i686": "Intel"}
WIXL_ARCH = {"x86_64": "x64", "i686": "x86"}
PLACEHOLDER_PACKAGE_CODE = "{00000000-0000-0000-0000-000000000000}"

# Windows Installer's Upgrade attributes (msidbUpgradeAttributes...).
ONLY_DETECT, MIN_INCLUSIVE, MAX_INCLUSIVE = 0x2, 0x100, 0x200
# The summary's word count: compressed files, no elevation (msidbSumInfoSourceType...).
SOURCE_COMPRESSED, SOURCE_NO_ELEVATION = 0x2, 0x8
COMPONENT_64BIT = 0x100
HKCU = "1"


def run(*command, cwd=None, env=None):
    """A tool's output; its arguments may be bytes (texts in the package's code page)."""
    try:
        done = subprocess.run(command, cwd=cwd, env=env, capture_output=True)
    except FileNotFoundError:
        raise ReleaseError("%s is missing (Debian packages wixl, msitools and faketime: "
                           "scripts/packages/windows-<arch>.txt)" % command[0]) from None
    if done.returncode != 0:
        raise ReleaseError("%s failed (status %d): %s" % (" ".join(map(str, command[:2])), done.returncode,
                                                          done.stderr.decode(errors="replace").strip()))
    return done.stdout.decode()


# --- reading a package ---------------------------------------------------------------------------

def table(msi, name):
    """A table as rows of {column: value}, read with msiinfo export (an .idt: the column names,
    their types, the table's name and keys, then the rows)."""
    lines = run("msiinfo", "export", msi, name).replace("\r\n", "\n").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def properties(msi):
    return {row["Property"]: row["Value"] for row in table(msi, "Property")}


def codepage(msi):
    """The database's code page: the first field of its _ForceCodepage table's third line."""
    lines = run("msiinfo", "export", msi, "_ForceCodepage").replace("\r\n", "\n").split("\n")
    return int(lines[2].split("\t")[0]) if len(lines) > 2 and lines[2] else 0


def summary(msi, encoding):
    """The summary information, its texts decoded from the summary's code page."""
    done = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True)
    if done.returncode != 0:
        raise ReleaseError("msiinfo suminfo %s failed: %s" % (msi, done.stderr.decode(errors="replace").strip()))
    fields = {}
    for line in done.stdout.decode(encoding, errors="replace").splitlines():
        name, _, value = line.partition(": ")
        fields[name] = value
    return fields


# --- building ------------------------------------------------------------------------------------

def unpack(archive, folder):
    """The zip's files, out of its one top folder, into 'folder'; their names."""
    with zipfile.ZipFile(archive) as z:
        names = [info.filename for info in z.infolist() if not info.is_dir()]
        tops = {name.split("/", 1)[0] for name in names}
        if len(tops) != 1 or any("/" not in name for name in names):
            raise ReleaseError("%s does not hold its files in one folder: %s" % (archive, ", ".join(names)))
        inside = []
        for name in names:
            relative = name.split("/", 1)[1]
            path = os.path.join(folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(z.read(name))
            inside.append(relative)
    return sorted(inside)


def product_code(upgrade_code, wxs, version, arch, site, folder, names):
    """A name-based UUID of everything that goes into the package."""
    digest = hashlib.sha256()
    with open(wxs, "rb") as f:
        digest.update(f.read())
    digest.update(("\0%s\0%s\0%s\0" % (version, arch, site)).encode())
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    return "{%s}" % str(uuid.uuid5(uuid.UUID(upgrade_code), digest.hexdigest())).upper()


def package_code(msi, upgrade_code):
    with open(msi, "rb") as f:
        return "{%s}" % str(uuid.uuid5(uuid.UUID(upgrade_code), hashlib.sha256(f.read()).hexdigest())).upper()


def texts_to_write(source):
    """What wixl leaves out, from the preprocessed source: [(table, column, key column, key, value)],
    and the Upgrade table's attributes by action property. A text that is not ASCII anywhere else stops the build:
    nothing would write it into the package."""
    product = source.find(WIX + "Product")
    texts, upgrades = [], {}
    places = {  # element: {attribute: (table, column, key column, key attribute or fixed key)}
        "Product": {"Name": ("Property", "Value", "Property", "=ProductName"),
                    "Manufacturer": ("Property", "Value", "Property", "=Manufacturer")},
        "Property": {"Value": ("Property", "Value", "Property", "Id")},
        "Shortcut": {"Name": ("Shortcut", "Name", "Shortcut", "Id"),
                     "Description": ("Shortcut", "Description", "Shortcut", "Id")},
        "Feature": {"Title": ("Feature", "Title", "Feature", "Id"),
                    "Description": ("Feature", "Description", "Feature", "Id")},
    }
    for element in source.iter():
        kind = element.tag[len(WIX):]
        for attribute, value in element.attrib.items():
            if value.isascii():
                continue
            if kind == "Condition" and attribute == "Message" and element in list(product):
                texts.append(("LaunchCondition", "Description", "Condition", element.text.strip(), value))
            elif attribute in places.get(kind, {}):
                table_name, column, key_column, key = places[kind][attribute]
                key = key[1:] if key.startswith("=") else element.get(key)
                texts.append((table_name, column, key_column, key, value))
            else:
                raise ReleaseError("%s's %s is not ASCII (%r): wixl drops such text, and nothing writes it "
                                   "into the package again" % (kind, attribute, value))
        if kind == "UpgradeVersion":
            attributes = (ONLY_DETECT if element.get("OnlyDetect") == "yes" else 0) | \
                (MIN_INCLUSIVE if element.get("IncludeMinimum", "yes") == "yes" else 0) | \
                (MAX_INCLUSIVE if element.get("IncludeMaximum") == "yes" else 0)
            upgrades[element.get("Property")] = attributes
    return texts, upgrades


def quoted(value):
    if "'" in value:
        raise ReleaseError("a text with a quote cannot be written with msibuild's SQL: %r" % value)
    return "'%s'" % value


def build(wxs, archive, version, arch, site, icon, epoch, out):
    """Writes the package 'out' (beside it first, then renamed)."""
    if arch not in WIXL_ARCH:
        raise ReleaseError("unknown architecture %s (x86_64 or i686)" % arch)
    with tempfile.TemporaryDirectory() as work:
        files = os.path.join(work, "files")
        names = unpack(archive, files)
        for name in names:
            os.utime(os.path.join(files, name), (epoch, epoch))
        shutil.copy(icon, os.path.join(work, "program.ico"))
        defines = {"Version": version, "SiteAddress": site, "Files": "files", "Icon": "program.ico",
                   "Win64": "yes" if arch == "x86_64" else "no"}
        source = ET.fromstring(run("wixl", "-E", *define_options(defines, ProductCode="{}"), wxs, cwd=work))
        product = source.find(WIX + "Product")
        upgrade_code = product.get("UpgradeCode").strip("{}")
        defines["ProductCode"] = product_code(upgrade_code, wxs, version, arch, site, files, names)
        package = os.path.join(work, "package.msi")
        # wixl reads its files from its working folder only (it refuses absolute paths). The
        # clock stands still at the commit's time: the summary's created and saved times.
        clock = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(epoch))
        run("faketime", "-f", clock, "wixl", "-a", WIXL_ARCH[arch], *define_options(defines),
            "-o", package, os.path.abspath(wxs), cwd=work, env=dict(os.environ, TZ="UTC"))

        page = int(product.get("Codepage"))
        with open(os.path.join(work, "_ForceCodepage.idt"), "w", newline="") as f:
            f.write("\r\n\r\n%d\t_ForceCodepage\r\n" % page)
        run("msibuild", package, "-i", os.path.join(work, "_ForceCodepage.idt"))
        texts, upgrades = texts_to_write(source)
        for table_name, column, key_column, key, value in texts:
            run("msibuild", package, "-q", "UPDATE %s SET %s=%s WHERE %s=%s"
                % (table_name, column, quoted(value), key_column, quoted(key)))
        # Attributes is one of the Upgrade table's keys, which UPDATE cannot change: the table
        # is imported anew.
        lines = run("msiinfo", "export", package, "Upgrade").replace("\r\n", "\n").split("\n")
        columns = lines[0].split("\t")
        for number, line in enumerate(lines[3:], 3):
            row = dict(zip(columns, line.split("\t")))
            if line and row["ActionProperty"] in upgrades:
                row["Attributes"] = str(upgrades[row["ActionProperty"]])
                lines[number] = "\t".join(row[column] for column in columns)
        with open(os.path.join(work, "Upgrade.idt"), "w", newline="") as f:
            f.write("\r\n".join(lines))
        run("msibuild", package, "-i", os.path.join(work, "Upgrade.idt"))

        encoding = "cp%d" % page
        template = "%s;%s" % (TEMPLATE_PLATFORM[arch], product.get("Language"))
        subject, author = (product.get(name).encode(encoding) for name in ("Name", "Manufacturer"))
        write_summary = ["faketime", "-f", clock, "msibuild", package, "-s", subject, author, template]
        run(*write_summary, PLACEHOLDER_PACKAGE_CODE, env=dict(os.environ, TZ="UTC"))
        run(*write_summary, package_code(package, upgrade_code), env=dict(os.environ, TZ="UTC"))

        # What was written must read back as it stands in the source.
        for table_name, column, key_column, key, value in texts:
            found = [row[column] for row in table(package, table_name) if row[key_column] == key]
            if found != [value]:
                raise ReleaseError("%s.%s of %s reads back as %r, not %r" % (table_name, column, key, found, value))
        shutil.copy(package, out + ".partial")
    os.replace(out + ".partial", out)


def define_options(defines, **more):
    return [option for name, value in {**defines, **more}.items() for option in ("-D", "%s=%s" % (name, value))]


# --- checking ------------------------------------------------------------------------------------

def load_facts(path):
    """The tests' expected facts (tests/e2e/calendar_facts.py, which reads tests/calendar_facts.json),
    written out by hand."""
    where = importlib.util.spec_from_file_location("calendar_facts", path)
    facts = importlib.util.module_from_spec(where)
    where.loader.exec_module(facts)
    return facts


def check(msi, archive, version, arch, site, facts):
    """[(passed, what it says)] for the package, against the expected facts and the zip it was made
    of."""
    results = []

    def expect(passed, what, found):
        results.append((bool(passed), what if passed else "%s: %s" % (what, found)))

    props = properties(msi)
    page = codepage(msi)
    info = summary(msi, "cp%d" % page if page else "ascii")
    expect(props.get("ProductName") == facts.INSTALLER_NAME == info.get("Subject"),
           "product name %s" % facts.INSTALLER_NAME,
           "%r, the summary's subject %r" % (props.get("ProductName"), info.get("Subject")))
    expect(props.get("ProductVersion") == version, "version %s, the program's" % version,
           "the package's is %r" % props.get("ProductVersion"))
    expect(props.get("Manufacturer") == facts.INSTALLER_PUBLISHER == info.get("Author"),
           "manufacturer %s" % facts.INSTALLER_PUBLISHER,
           "%r, the summary's author %r" % (props.get("Manufacturer"), info.get("Author")))
    expect(props.get("UpgradeCode") == facts.UPGRADE_CODE, "upgrade code %s" % facts.UPGRADE_CODE,
           "the package's is %r: a release with another one would be installed beside the older ones"
           % props.get("UpgradeCode"))
    template = "%s;%d" % (TEMPLATE_PLATFORM[arch], facts.INSTALLER_LANGUAGE)
    expect(info.get("Template") == template and props.get("ProductLanguage") == str(facts.INSTALLER_LANGUAGE)
           and page == facts.INSTALLER_CODEPAGE,
           "template %s, language %d, code page %d" % (template, facts.INSTALLER_LANGUAGE, facts.INSTALLER_CODEPAGE),
           "template %r, ProductLanguage %r, code page %d"
           % (info.get("Template"), props.get("ProductLanguage"), page))
    components = table(msi, "Component")
    names = [row["Component"] for row in components]
    wide = [row["Component"] for row in components if int(row["Attributes"]) & COMPONENT_64BIT]
    expect(wide == (names if arch == "x86_64" else []),
           "every component %s" % ("64-bit" if arch == "x86_64" else "32-bit"),
           "the 64-bit ones are %s of %s" % (wide, names))

    source_type = int(re.match(r"\d+", info.get("Source", "0")).group())
    directories = {row["Directory"]: row["Directory_Parent"] for row in table(msi, "Directory")}

    def under(directory, root):
        while directory:
            if directory == root:
                return True
            directory = directories.get(directory)
        return False

    files = table(msi, "File")
    component_folder = {row["Component"]: row["Directory_"] for row in components}
    outside = [row["FileName"] for row in files if not under(component_folder[row["Component_"]], "LocalAppDataFolder")]
    roots = sorted({row["Root"] for row in table(msi, "Registry")})
    expect(not props.get("ALLUSERS") and source_type & SOURCE_NO_ELEVATION and not outside and roots == [HKCU],
           "installs per user, without elevation, into the user's LocalAppData and HKCU",
           "ALLUSERS %r, the summary's source type %d, files elsewhere %s, registry roots %s"
           % (props.get("ALLUSERS"), source_type, outside, roots))

    shortcuts = table(msi, "Shortcut")
    exe = [row["File"] for row in files if row["FileName"] == "lunar-calendar.exe"]
    expect(len(shortcuts) == 1 and len(exe) == 1 and shortcuts[0]["Name"] == facts.INSTALLER_NAME
           and shortcuts[0]["Description"] == facts.INSTALLER_DESCRIPTION
           and shortcuts[0]["Directory_"] == "ProgramMenuFolder" and shortcuts[0]["Target"] == "[#%s]" % exe[0]
           and shortcuts[0]["Icon_"] and shortcuts[0]["Icon_"] == props.get("ARPPRODUCTICON"),
           "a Start menu shortcut %s to lunar-calendar.exe, with its description and icon" % facts.INSTALLER_NAME,
           "the shortcuts are %s" % shortcuts)
    address = facts.web_address(site)
    expect(props.get("ARPHELPLINK") == address and props.get("ARPPRODUCTICON"),
           "\"Apps and features\": the help link %s and the icon" % address,
           "ARPHELPLINK %r, ARPPRODUCTICON %r" % (props.get("ARPHELPLINK"), props.get("ARPPRODUCTICON")))

    # The files, as msiextract lays them out under the user's programs folder.
    with tempfile.TemporaryDirectory() as work:
        extracted = os.path.join(work, "msi")
        run("msiextract", "-C", extracted, msi)
        unpacked = os.path.join(work, "zip")
        in_zip = unpack(archive, unpacked)
        folder = os.path.join(extracted, "Programs", "lunar-calendar")
        in_msi = sorted(os.path.relpath(os.path.join(path, name), folder)
                        for path, _, names in os.walk(extracted) for name in names)
        differing = [name for name in in_zip if name in in_msi and not same_file(
            os.path.join(unpacked, name), os.path.join(folder, name))]
        expect(in_msi == in_zip and not differing, "the zip's files, byte for byte: %s" % ", ".join(in_zip),
               "it holds %s%s" % (", ".join(in_msi), "; differing: %s" % ", ".join(differing) if differing else ""))
    return results


def same_file(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()
