# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""THIRD-PARTY-NOTICES.txt, and the check that every component linked into the program has its
notice and licence texts there. A component's notice (name, version, licence, copyright lines,
licence texts) comes from where it is recorded: the static Qt's legal folder for Qt and the
third-party code in it, the build machine's Debian packages for the compiler's libraries and
Qt's translation, the project's LICENSE for the program itself."""

import functools
import glob
import json
import os
import re
import sys

from . import ReleaseError, debian
from .linkmap import linked_parts, read_map
from .records import licence_texts_of, records_in
from .text import normalised, read_text, wrap

# The project's licence texts by their SPDX identifiers (REUSE's LICENSES/ folder).
PROJECT_LICENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "LICENSES")

# The names of Qt's libraries and plugins, by their files' names (libQt6Core.a, libqwindows.a).
QT_MODULES = {
    "Core": "Qt Core",
    "Gui": "Qt GUI",
    "Widgets": "Qt Widgets",
    "EntryPoint": "Qt's entry point for Windows programs (Qt EntryPoint)",
    "qwindows": "Qt's Windows platform plugin (qwindows)",
    "qwindowsvistastyle": "Qt's Windows Vista style plugin (qwindowsvistastyle)",
    # Qt 6.7 and later: the Windows 11 and Windows Vista styles in one plugin.
    "qmodernwindowsstyle": "Qt's Windows 11 and Windows Vista style plugin (qmodernwindowsstyle)",
    "qico": "Qt's ICO image format plugin (qico)",
}


def licence_of_text(path, licences=PROJECT_LICENCES):
    """The SPDX identifier of a licence file (the project's LICENSE), by the text in the
    project's LICENSES/ folder it is, its copyright lines aside."""
    def words(text):
        return normalised("\n".join(line for line in text.splitlines() if not line.strip().startswith("Copyright")))
    wanted = words(read_text(path))
    for candidate in sorted(glob.glob(os.path.join(licences, "*.txt"))):
        if words(read_text(candidate)) == wanted:
            return os.path.basename(candidate)[:-len(".txt")]
    raise ReleaseError("the program's licence %s is none of the licence texts in %s, so its licence cannot be "
                       "named" % (path, os.path.normpath(licences)))


class Component:
    def __init__(self, cid, name, version, licence, texts, copyrights=(), usage="", package=""):
        self.id, self.name, self.version, self.licence = cid, name, version, licence
        self.texts = texts  # [(title, path)]: the licence texts it needs, in full
        self.copyrights = list(copyrights)
        self.usage = usage
        self.package = package  # the Debian package it comes from, where it is one
        self.linked = []  # where it comes into the program, for the check's messages
        # The same facts for a reader that is a program (the bill of materials, sbom.py):
        self.version_info = ""  # the version alone, where one is known
        self.expression = ""  # the licence as an expression, in the words of where it is recorded
        self.declared = ""  # what its source declares, where the program chooses among its licences
        self.record = None  # Qt's attribution record, for third-party code in Qt
        self.dep5 = None  # Debian's copyright file it is read from (debian.Copyright) ...
        self.paragraphs = []  # ... and the numbers of the paragraphs of it that apply


class Release:
    """The static Qt, the link map and the build machine's packages: what the program holds."""

    def __init__(self, qt, map_path, translation, program_licence=None, version=""):
        self.qt = os.path.realpath(qt)
        self.version = version
        self.legal = os.path.join(self.qt, "legal")
        self.attribution = os.path.join(self.legal, "attribution")
        self.records = records_in(self.attribution)
        self.objects = {}
        with open(os.path.join(self.legal, "objects.jsonl"), encoding="utf-8") as f:
            for line in f:
                row = json.loads(line)
                self.objects.setdefault((row["container"], row["member"]), []).append(row)
        self.map_path = map_path
        self.inputs = read_map(map_path)
        self.translation = translation
        self.program_licence = program_licence
        with open(os.path.join(self.legal, "source.txt"), encoding="utf-8") as f:
            self.qt_source = f.read().strip()
        # Debian's source package's name and version, where Qt was built from one.
        self.qt_debian = re.match(r"Debian's source package (\S+) (\S+)", self.qt_source)
        self.qt_version = self._qt_version()

    def _qt_version(self):
        with open(os.path.join(self.qt, "lib", "cmake", "Qt6", "Qt6ConfigVersionImpl.cmake"), encoding="utf-8") as f:
            return re.search(r'set\(PACKAGE_VERSION "([^"]+)"\)', f.read()).group(1)

    def features(self):
        """The static Qt's configuration: feature name -> enabled."""
        found = {}
        for header in glob.glob(os.path.join(self.qt, "include", "**", "*.h"), recursive=True):
            if not re.match(r"(qconfig|qt\w+-config)(_p)?\.h$", os.path.basename(header)):
                continue
            with open(header, encoding="utf-8") as f:
                for name, value in re.findall(r"#define QT_FEATURE_(\w+) (-?1)\b", f.read()):
                    found[name] = value == "1"
        return found

    def qt_file(self, rel):
        return os.path.join(self.attribution, rel)

    def qt_licence_ids(self):
        return sorted(os.path.basename(p)[:-len(".txt")] for p in glob.glob(self.qt_file("LICENSES/*.txt")))

    def spdx_texts(self, expression):
        """The texts of the licences of an SPDX expression, as Qt's source has them; the LGPL-3.0
        builds on the GPL-3.0, whose text it needs too."""
        ids = re.findall(r"[A-Za-z0-9.+-]+", re.sub(r" (WITH|OR|AND) ", " ", expression))
        if "LGPL-3.0-only" in ids:
            ids.append("GPL-3.0-only")
        return [("Qt's source: LICENSES/%s.txt" % i, self.qt_file("LICENSES/%s.txt" % i)) for i in ids]

    # --- the components, each with what its notice needs

    def qt_choice(self, expression):
        """The licence an SPDX expression of Qt's source leaves the program, and its texts: of
        Qt's offers, the LGPL-3.0 where it is one (it builds on the GPL-3.0), else the one that is
        not Qt's commercial licence."""
        options = [o.strip() for o in expression.split(" OR ") if o.strip() != "LicenseRef-Qt-Commercial"]
        chosen = "LGPL-3.0-only" if "LGPL-3.0-only" in options else " OR ".join(options)
        return chosen, self.spdx_texts(chosen)

    def qt_module(self, module, rows):
        licences, texts, copyrights = [], [], set()
        for row in rows:
            for expression in row["licences"]:
                chosen, needed = self.qt_choice(expression)
                if chosen not in licences:
                    licences.append(chosen)
                texts += [t for t in needed if t not in texts]
            copyrights.update(row["copyrights"])
        name = QT_MODULES.get(module, "Qt " + module)
        offered = ("; of the licences Qt offers it under (its commercial licence among them), the "
                   "program uses it under this")
        component = Component("qt-" + module.lower(), name, self.qt_built_from(),
                              " and ".join(licences) + offered if licences else "", texts, sorted(copyrights))
        component.version_info = self.qt_version
        component.expression = joined(licences)
        component.declared = joined(sorted({e for row in rows for e in row["licences"]}))
        return component

    def qt_built_from(self):
        if self.qt_debian:
            return "%s, built from Debian's source package %s %s" % (self.qt_version, *self.qt_debian.groups())
        return "%s, built from %s" % (self.qt_version, self.qt_source)

    def record(self, record):
        texts = [("Qt's source: " + path, self.qt_file(path)) for path in licence_texts_of(record, self.attribution)]
        if record.public_domain:
            licence = "%s: no licence text applies" % record.licence
        else:
            licence = "%s (%s)" % (record.licence, record.licence_id) if record.licence_id else record.licence
        component = Component(record.id, record.name, record.version or "as in Qt %s" % self.qt_version, licence,
                              texts, record.copyright, record.usage)
        component.version_info = record.version
        component.expression = record.licence_id
        component.record = record
        return component

    def debian_package(self, path):
        package = debian.owner(path)
        return package, debian.version(package), debian.copyright_file(package)

    def toolchain(self, cid, path):
        package, version, copyright_file = self.debian_package(path)
        texts = [copyright_file]
        dep5, paragraphs = None, []
        if cid in ("libstdc++", "libgcc"):
            name = {"libstdc++": "GNU C++ library (libstdc++), from GCC",
                    "libgcc": "GCC's run-time library (libgcc)"}[cid]
            expression = "GPL-3.0-or-later WITH GCC-exception-3.1"
            licence = expression + " (the GCC Runtime Library Exception)"
            texts.append(("Qt's source: LICENSES/GPL-3.0-only.txt", self.qt_file("LICENSES/GPL-3.0-only.txt")))
        else:
            dep5 = debian.Copyright.read(copyright_file[1])
            if cid == "winpthreads":
                name = "MinGW-w64 winpthreads"
                paragraphs = dep5.paragraphs_under(["mingw-w64-libraries/winpthreads/"], ["tests"])
            else:
                name = "MinGW-w64 C run-time and Windows import libraries"
                paragraphs = dep5.paragraphs_under(["*", "mingw-w64-crt/"])
            licence = "file by file, as the copyright file gives: " + ", ".join(dep5.licences_of(paragraphs))
            expression = joined(dep5.licences_of(paragraphs))
        component = Component(cid, name, "%s (Debian package %s)" % (version, package), licence, texts,
                              package=package)
        component.version_info, component.expression = version, expression
        component.dep5, component.paragraphs = dep5, paragraphs
        return component

    def translation_component(self):
        """Qt's translation, under the licence its package's copyright file gives its upstream
        files, in SPDX's words where they are known, with their texts from Qt's source."""
        package, version, copyright_file = self.debian_package(self.translation)
        dep5 = debian.Copyright.read(copyright_file[1])
        licences = dep5.licences_of(dep5.upstream_paragraphs())
        if not licences:
            raise ReleaseError("Debian's copyright file of %s (%s) gives no licence for its upstream files"
                               % (package, copyright_file[1]))
        known = self.qt_licence_ids()
        spdx = [debian.spdx_expression(licence, known) for licence in licences]
        texts = [copyright_file]
        if all(spdx):
            licence = " AND ".join(spdx)
            texts += [t for t in self.spdx_texts(licence) if t not in texts and os.path.isfile(t[1])]
        else:
            licence = " and ".join(licences)
        component = Component("qt-translation-ru", "Qt's Russian translation (%s)" % os.path.basename(self.translation),
                              "%s (Debian package %s)" % (version, package),
                              licence + ", as Debian's copyright file says", texts, package=package)
        component.version_info = version
        component.expression = " AND ".join(spdx) if all(spdx) else joined(licences)
        component.dep5, component.paragraphs = dep5, dep5.upstream_paragraphs()
        return component

    def program(self):
        """The program's own notice: its licence named by its LICENSE, whose text it needs (the
        sources text, which has no use for them, gives no licence file)."""
        if not self.program_licence:
            component = Component("lunar-calendar", "lunar-calendar, the program itself", self.version, "", [])
        else:
            component = Component("lunar-calendar", "lunar-calendar, the program itself", self.version,
                                  licence_of_text(self.program_licence), [("LICENSE.txt", self.program_licence)])
        component.version_info, component.expression = self.version, component.licence
        return component

    @functools.cached_property
    def linked(self):
        """Every component the link map shows in the program (and Qt's translation, which is inside
        the program's own resources), with where it comes in: {id: Component}. What belongs to no
        known component comes as an id beginning with "?"."""
        found = {}
        for part in linked_parts(self.inputs, self.qt, self.objects, self.records).values():
            if part.kind == "qt-module":
                component = self.qt_module(part.module, part.rows)
            elif part.kind == "record":
                component = self.record(part.record)
            elif part.kind == "toolchain":
                component = self.toolchain(part.id, part.path)
            elif part.kind == "program":
                component = self.program()
            else:
                component = Component(part.id, part.linked[0], "", "", [])
            component.linked = part.linked
            found[component.id] = component
        if self.translation:
            component = self.translation_component()
            component.linked = ["the program's own resources (%s)" % os.path.basename(self.translation)]
            found[component.id] = component
        return found

    def configured_records(self):
        """The attribution records the static Qt's configuration enabled, for this program."""
        features = self.features()
        modules = {m.split("qt-", 1)[1] for m in self.linked if m.startswith("qt-")}
        chosen, unknown = [], []
        for record in self.records:
            conditions = RECORD_CONDITIONS.get(record.id)
            if conditions is None:
                unknown.append(record)
                chosen.append(record)
            elif all(holds(c, features, modules) for c in conditions):
                chosen.append(record)
        return chosen, unknown


# Which of Qt's attribution records a configuration brings into a Windows program: the configure
# features (QT_FEATURE_<name>) each needs, "!" for one that must be off; "windows" and the like for
# the platform; "module:<name>" for a Qt library the program must link; "never" for build-system
# and test files. A record not in this table is listed whatever the configuration.
RECORD_CONDITIONS = {
    "blake2": ["cryptographichash"], "md4": ["cryptographichash"], "md5": ["cryptographichash"],
    "sha1": ["cryptographichash"], "sha3_endian": ["cryptographichash"], "sha3_keccak": ["cryptographichash"],
    "rfc6234": ["cryptographichash"],
    "easing": ["easingcurve"],
    "siphash": [], "unicode-character-database": [], "unicode-cldr": [],
    "tinycbor": ["cborstreamreader|cborstreamwriter"],
    "doubleconversion": ["doubleconversion", "!system_doubleconversion"],
    "pcre2": ["regularexpression", "!system_pcre2"], "pcre2-sljit": ["regularexpression", "!system_pcre2"],
    "zlib": ["!system_zlib"],
    "freetype": ["freetype", "!system_freetype"], "freetype-zlib": ["freetype", "!system_freetype"],
    "freetype-bdf": ["freetype", "!system_freetype"], "freetype-pcf": ["freetype", "!system_freetype"],
    "harfbuzz-ng": ["harfbuzz", "!system_harfbuzz"],
    "libpng": ["png", "!system_png"],
    "libjpeg": ["jpeg", "!system_jpeg"],
    "md4c": ["textmarkdownreader", "!system_textmarkdownreader"],
    "grayraster": ["module:gui"], "smooth-scaling-algorithm": ["module:gui"], "xserverhelper": ["module:gui"],
    "webgradients": ["module:gui"],
    "aglfn": ["pdf"], "icc-sRGB-color-profile": ["pdf"],
    "pixman": ["neon"],
    "VulkanMemoryAllocator": ["vulkan"], "vulkan-xml-spec": ["vulkan"],
    "opengl-headers": ["opengl"], "opengl-es2-headers": ["opengl"],
    "libdbus-1-headers": ["dbus"],
    "libpsl": ["module:network"], "psl": ["module:network"],
    "xcb-xinput": ["xcb"],
    "forkfd": ["unix"], "qeventdispatcher_cf": ["macos"], "cocoa-platform-plugin": ["macos"],
    "android-native-style": ["android"], "android-gradle-wrapper": ["android"],
    "vera_font": ["wasm"], "dejayvu": ["wasm"],
    "valgrind": ["module:test"], "cycle": ["module:test"], "linuxperf": ["module:test"],
    "catch2": ["never"], "extra-cmake-modules": ["never"], "kwin": ["never"],
}
PLATFORM = {"windows": True, "unix": False, "macos": False, "android": False, "wasm": False, "never": False}


def joined(licences):
    """Licences that all apply, as one expression: each that is more than a name in parentheses."""
    return " AND ".join(licence if len(licences) == 1 or " " not in licence else "(%s)" % licence
                        for licence in licences)


def holds(condition, features, modules):
    if condition.startswith("!"):
        return not holds(condition[1:], features, modules)
    if condition.startswith("module:"):
        return condition.split(":", 1)[1] in modules
    if condition in PLATFORM:
        return PLATFORM[condition]
    if "|" in condition:
        return any(holds(c, features, modules) for c in condition.split("|"))
    # A feature the configuration does not name (cryptographichash is no feature in Qt 6.4) is on
    # wherever its module is built.
    return features.get(condition, True)


def section_id(line):
    match = re.match(r"^\[([^\]]+)\] ", line)
    return match.group(1) if match else None


def components(release):
    """Every component the notices name, in their order: the program, Qt's libraries and plugins,
    the third-party components the configuration enabled (some of which the link map shows too),
    Qt's translation, the compiler's run-time."""
    linked = release.linked
    unknown_inputs = [c.name for c in linked.values() if c.id.startswith("?")]
    if unknown_inputs:
        raise ReleaseError("no notice can be derived for what the program links from:\n  " + "\n  ".join(unknown_inputs))
    records, unknown = release.configured_records()
    for record in unknown:
        print("note: Qt's attribution record %s (%s) is not in the table of configure features; listed"
              % (record.id, record.folder), file=sys.stderr)
    ordered = [c for c in linked.values() if c.id == "lunar-calendar"]
    ordered += sorted((c for c in linked.values() if c.id.startswith("qt-") and c.id != "qt-translation-ru"),
                      key=lambda c: list(QT_MODULES.values()).index(c.name) if c.name in QT_MODULES.values() else 99)
    ordered += sorted((release.record(r) for r in records), key=lambda c: c.name.lower())
    ordered += [c for c in linked.values() if c.id == "qt-translation-ru"]
    ordered += sorted((c for c in linked.values() if c.package and c.id != "qt-translation-ru"), key=lambda c: c.id)
    unique = {}
    for c in ordered:
        unique.setdefault(c.id, c)
    return list(unique.values())


def notices(release, arch):
    """THIRD-PARTY-NOTICES.txt's text."""
    listed = components(release)
    out = []
    title = "lunar-calendar %s for Windows (%s): third-party notices" % (release.version, arch)
    out += [title, "=" * len(title), ""]
    program = release.program()
    if not program.licence:
        raise ReleaseError("the notices need the program's licence file (--program-licence)")
    out += wrap("lunar-calendar.exe is the lunar planting calendar, under the %s licence (LICENSE.txt), with "
                "Qt and the components below built into it, each under its own licence. For each: its "
                "version, its licence and its copyright lines; the full text of every licence follows the "
                "list. Where to get the sources of each, and how to rebuild the program and link it with a "
                "changed Qt, is in SOURCES.txt." % program.licence)
    out += ["", "Components", "----------"]
    for number, c in enumerate(listed, 1):
        out.append("%3d. %s, %s" % (number, c.name, c.version))
    texts = []
    for c in listed:
        out += ["", "[%s] %s" % (c.id, c.name), "    Version: %s" % c.version]
        if c.usage:
            out += wrap("Used: " + c.usage, indent="    ", hang="        ")
        if c.licence:
            out += wrap("Licence: " + c.licence, indent="    ", hang="        ")
        for line in c.copyrights:
            out.append("    " + line)
        for text in c.texts:
            out.append("    Licence text: %s (below)" % text[0])
            if text not in texts:
                texts.append(text)
    out += ["", "", "Licence texts", "============="]
    for title, path in texts:
        out += ["", "---- %s ----" % title, "", read_text(path).rstrip("\n")]
    return "\n".join(out) + "\n"


def check(release, notices_path):
    """The failures of a notices file for what the program links: [] when there are none."""
    notices_text = read_text(notices_path)
    sections = {section_id(line) for line in notices_text.splitlines()} - {None}
    flat = normalised(notices_text)
    failures = []
    for component in release.linked.values():
        if component.id.startswith("?"):
            failures.append("%s is linked into the program, and no component it belongs to is known" % component.name)
            continue
        if component.id not in sections:
            failures.append("%s (%s) is linked into the program (%s) and has no notice"
                            % (component.name, component.id, "; ".join(component.linked)))
            continue
        for title, path in component.texts:
            if normalised(read_text(path)) not in flat:
                failures.append("the licence text %s of %s (%s) is missing" % (title, component.name, component.id))
    return failures
