#!/usr/bin/python3
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What goes out with the Windows program: its licence notices, derived from the sources it is
built from, the text on its sources, and the archive that holds them with the program.

Qt is linked into lunar-calendar.exe statically, and with it every third-party component the
static Qt was configured with, the MinGW-w64 run-time and GCC's libraries. Each asks for its
licence text and copyright notices to travel with every copy of the program. None of them is typed
here: the components and their versions, licences and copyright lines come from Qt's own
attribution records (qt_attribution.json), from the licence and copyright lines of Qt's source
files, from the configuration of the static Qt, and from the Debian copyright files of the packages
the build linked in. packaging/windows/build-qt.sh keeps what comes from Qt's source beside the
static Qt, in <prefix>/legal/.

At the static Qt's build (build-qt.sh):
    release.py licence-files --source TREE
        the licence files that the tree's attribution records name
    release.py objects --source TREE --build BUILD-TREE > objects.jsonl
        for each object file of the build: its archive, its module, the files of it that fall
        under an attribution record, and the licences and copyright lines of Qt's own files in it

At the program's build (build.sh, check-exe.sh):
    release.py notices --qt PREFIX --map LINK-MAP --translation QM --program-licence FILE --version V --arch A
        THIRD-PARTY-NOTICES.txt: every component, its version, licence and copyright lines, and
        every licence text
    release.py check --qt PREFIX --map LINK-MAP --translation QM --program-licence FILE --notices FILE
        fails, naming it, when a component linked into the program has no notice in FILE or a
        licence text it needs is missing from it
    release.py sources --qt PREFIX --map LINK-MAP --translation QM --version V --arch A [--commit C]
        SOURCES.txt: where the exact sources are, and how to rebuild and relink the program
    release.py archive --epoch SECONDS --out ZIP NAME=FILE...
        a zip that is the same, byte for byte, whenever it is made of the same files
"""

import argparse
import functools
import glob
import json
import os
import re
import subprocess
import sys
import time
import zipfile

# --- Qt's attribution records ------------------------------------------------------------------


def read_json(path):
    """A qt_attribution.json; several of Qt's are not strict JSON (line breaks inside strings)."""
    with open(path, encoding="utf-8") as f:
        data = json.loads(f.read(), strict=False)
    return data if isinstance(data, list) else [data]


def text_field(value):
    if isinstance(value, list):
        return "\n".join(value)
    return value or ""


class Record:
    """One attribution record: a third-party component (or part of one) in Qt's source."""

    def __init__(self, folder, fields):
        self.folder = folder  # relative to the source tree, e.g. src/3rdparty/harfbuzz-ng
        self.id = fields.get("Id") or folder
        self.name = fields.get("Name") or self.id
        self.version = fields.get("Version") or ""
        self.usage = " ".join(text_field(fields.get("QtUsage")).split())
        self.licence = fields.get("License") or ""
        self.licence_id = fields.get("LicenseId") or ""
        self.copyright = [line.strip() for line in text_field(fields.get("Copyright")).splitlines() if line.strip()]
        names = fields.get("LicenseFiles") or fields.get("LicenseFile") or []
        names = [names] if isinstance(names, str) else names
        self.licence_files = [os.path.normpath(os.path.join(folder, n)) for n in names if n]
        # The files of the folder that the record is about; none named: the whole folder.
        covered = fields.get("Files") or fields.get("Path") or ""
        covered = covered if isinstance(covered, list) else covered.replace(",", " ").split()
        self.covered = [os.path.normpath(os.path.join(folder, c)) for c in covered]

    def covers(self, path):
        if not path.startswith(self.folder + "/"):
            return False
        return not self.covered or any(path == c or path.startswith(c + "/") for c in self.covered)

    @property
    def public_domain(self):
        return not self.licence_files and "public domain" in self.licence.lower()


def licence_texts_of(record, tree):
    """The licence files a record names, and those they refer to by their path in the component's
    folder (FreeType's LICENSE.txt names docs/FTL.TXT and docs/GPLv2.TXT, the licences themselves)."""
    found = []
    for path in record.licence_files:
        if path in found or not os.path.isfile(os.path.join(tree, path)):
            continue
        found.append(path)
        for name in re.findall(r"[`'\"]([\w./-]+)[`'\"]", read_text(os.path.join(tree, path))):
            referred = os.path.normpath(os.path.join(record.folder, name))
            if (re.search(r"licen[cs]e|copying|ftl|gpl", os.path.basename(name), re.I)
                    and os.path.isfile(os.path.join(tree, referred)) and referred not in found):
                found.append(referred)
    return found


def records_in(tree):
    records = []
    for path in sorted(glob.glob(os.path.join(tree, "**", "qt_attribution.json"), recursive=True)):
        folder = os.path.relpath(os.path.dirname(path), tree)
        records += [Record(folder, fields) for fields in read_json(path)]
    return records


def cmd_licence_files(args):
    for record in records_in(args.source):
        for path in licence_texts_of(record, args.source):
            print(path)


# --- The static Qt's object files --------------------------------------------------------------


def ninja_builds(build_file):
    """(outputs, rule, explicit inputs) of every build statement of a build.ninja."""
    def paths(text):
        return [re.sub(r"\$(.)", r"\1", p) for p in re.split(r"(?<!\$) ", text.strip()) if p]
    with open(build_file, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read().replace("$\n", "")
    for line in text.splitlines():
        if line.startswith("build "):
            head, rest = (re.split(r"(?<!\$): ", line[6:], maxsplit=1) + [""])[:2]
            rule, _, inputs = rest.strip().partition(" ")
            yield paths(head.split(" | ")[0]), rule, paths(re.split(r" \|\|? ", inputs)[0])


@functools.lru_cache(maxsize=None)
def header_notices(path):
    """The SPDX licence expressions and the copyright lines at the head of one of Qt's own files."""
    licences, copyrights = [], []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for _, line in zip(range(30), f):
                match = re.search(r"SPDX-License-Identifier:\s*(.+?)\s*(\*/)?$", line)
                if match:
                    licences.append(match.group(1))
                match = re.search(r"(Copyright \(C\).*?)\s*(\*/)?$", line)
                if match:
                    copyrights.append(match.group(1))
    except OSError:
        pass
    return licences, copyrights


def cmd_objects(args):
    tree = os.path.realpath(args.source)
    build = os.path.realpath(args.build)
    records = records_in(tree)

    archive_of, library_targets, generated_from = {}, {}, {}
    for outputs, rule, inputs in ninja_builds(os.path.join(build, "build.ninja")):
        if "STATIC_LIBRARY_LINKER__" in rule:
            target = re.sub(r"_[A-Za-z]+$", "", rule.split("STATIC_LIBRARY_LINKER__", 1)[1])
            library_targets[target] = os.path.basename(outputs[0])
            for obj in inputs:
                archive_of[obj] = os.path.basename(outputs[0])
        elif rule == "CUSTOM_COMMAND":
            for out in outputs:
                generated_from[os.path.normpath(os.path.join(build, out))] = inputs

    def in_tree(path):
        full = os.path.normpath(os.path.join(build, path))
        return os.path.relpath(full, tree) if full.startswith(tree + os.sep) else None

    def module(target):
        """The library a target's objects end up in, by its file's name (libQt6Gui.a: Gui,
        libqwindows.a: qwindows); an object library's (Gui_resources_1,
        QWindowsIntegrationPlugin_init) is that of the target whose name begins its own."""
        owners = [t for t in library_targets if target == t or target.startswith(t + "_")]
        if not owners:
            return target
        return re.sub(r"^lib(Qt6)?|\.a$", "", library_targets[max(owners, key=len)])

    def describe(obj, deps):
        files = []
        for path in deps:
            rel = in_tree(path)
            if rel is not None:
                files.append(rel)
            else:  # a generated source (rcc's resources, for one): what it was generated from
                files += [r for r in map(in_tree, generated_from.get(os.path.normpath(os.path.join(build, path)), []))
                          if r is not None]
        attributed = sorted({f for f in files if any(r.covers(f) for r in records)})
        licences, copyrights = set(), set()
        for f in set(files) - set(attributed):
            found_licences, found_copyrights = header_notices(os.path.join(tree, f))
            licences.update(found_licences)
            copyrights.update(found_copyrights)
        match = re.search(r"CMakeFiles/([^/]+)\.dir/(.+)$", obj)
        target = match.group(1) if match else ""
        row = {"container": archive_of.get(obj) or "objects/" + target,
               "member": os.path.basename(obj) if obj in archive_of else (match.group(2) if match else obj),
               "module": module(target), "sources": attributed,
               "licences": sorted(licences), "copyrights": sorted(copyrights)}
        print(json.dumps(row, ensure_ascii=False))

    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True, text=True,
                          errors="surrogateescape").stdout
    obj, paths = None, []
    for line in deps.splitlines() + [""]:
        if line.startswith(" "):
            paths.append(line.strip())
            continue
        if obj and obj.endswith((".obj", ".o")):
            describe(obj, paths)
        obj, paths = (line.split(": #deps")[0], []) if line else (None, [])


# --- What the program links ---------------------------------------------------------------------

# The names of Qt's libraries and plugins, by their files' names (libQt6Core.a, libqwindows.a).
QT_MODULES = {
    "Core": "Qt Core",
    "Gui": "Qt GUI",
    "Widgets": "Qt Widgets",
    "EntryPoint": "Qt's entry point for Windows programs (Qt EntryPoint)",
    "qwindows": "Qt's Windows platform plugin (qwindows)",
    "qwindowsvistastyle": "Qt's Windows Vista style plugin (qwindowsvistastyle)",
    "qico": "Qt's ICO image format plugin (qico)",
}


def linked_inputs(map_path):
    """What the linker took into the program, from its map: (file, archive member or None)."""
    inputs = []
    section = None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Archive member included"):
                section = "members"
            elif line.startswith(("Discarded input sections", "Allocating common symbols", "Memory Configuration")):
                section = None
            elif line.startswith("Linker script and memory map"):
                section = "script"
            elif section == "members" and line[:1] not in ("", " ", "\t", "\n"):
                match = re.match(r"(.+?)\((.+)\)\s*$", line.rstrip("\n"))
                if match:
                    inputs.append((os.path.normpath(match.group(1)), match.group(2)))
            elif section == "script" and line.startswith("LOAD "):
                path = os.path.normpath(line[5:].strip())
                if not path.endswith(".a"):
                    inputs.append((path, None))
    return inputs


class Component:
    def __init__(self, cid, name, version, licence, texts, copyrights=(), usage="", package=""):
        self.id, self.name, self.version, self.licence = cid, name, version, licence
        self.texts = texts  # [(title, path)]: the licence texts it needs, in full
        self.copyrights = list(copyrights)
        self.usage = usage
        self.package = package  # the Debian package it comes from, where it is one
        self.linked = []  # where it comes into the program, for the check's messages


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
        self.inputs = linked_inputs(map_path)
        if not any(path.startswith(os.path.join(self.qt, "")) for path, _ in self.inputs):
            raise SystemExit("the link map %s names none of the static Qt's files (%s): not the map of a link "
                             "against this Qt, or not in English (the linker writes it in the user's language)"
                             % (map_path, self.qt))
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

    # --- the components, each with what its notice needs

    def spdx_texts(self, expression):
        """The licence an SPDX expression of Qt's source leaves the program, and its texts: of
        Qt's offers, the LGPL-3.0 where it is one (it builds on the GPL-3.0), else the one that is
        not Qt's commercial licence."""
        options = [o.strip() for o in expression.split(" OR ") if o.strip() != "LicenseRef-Qt-Commercial"]
        chosen = "LGPL-3.0-only" if "LGPL-3.0-only" in options else " OR ".join(options)
        ids = re.findall(r"[A-Za-z0-9.+-]+", chosen.replace(" WITH ", " ").replace(" OR ", " ").replace(" AND ", " "))
        if "LGPL-3.0-only" in ids:
            ids.append("GPL-3.0-only")
        return chosen, [("Qt's source: LICENSES/%s.txt" % i, self.qt_file("LICENSES/%s.txt" % i)) for i in ids]

    def qt_module(self, module, rows):
        licences, texts, copyrights = [], [], set()
        for row in rows:
            for expression in row["licences"]:
                chosen, needed = self.spdx_texts(expression)
                if chosen not in licences:
                    licences.append(chosen)
                texts += [t for t in needed if t not in texts]
            copyrights.update(row["copyrights"])
        name = QT_MODULES.get(module, "Qt " + module)
        offered = ("; of the licences Qt offers it under (its commercial licence among them), the "
                   "program uses it under this")
        return Component("qt-" + module.lower(), name, self.qt_built_from(),
                         " and ".join(licences) + offered if licences else "", texts, sorted(copyrights))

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
        return Component(record.id, record.name, record.version or "as in Qt %s" % self.qt_version, licence,
                         texts, record.copyright, record.usage)

    def debian_package(self, path):
        found = subprocess.run(["dpkg", "-S", os.path.realpath(path)], capture_output=True, text=True)
        if found.returncode != 0:
            found = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True)
        if found.returncode != 0:
            raise SystemExit("no Debian package owns %s, so its notices cannot be found" % path)
        package = found.stdout.split(":", 1)[0].strip()
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                                 text=True).stdout.strip()
        copyright_file = "/usr/share/doc/%s/copyright" % package
        if not os.path.isfile(copyright_file):
            raise SystemExit("the copyright file of the Debian package %s is missing (%s); its notices cannot be "
                             "taken from it" % (package, copyright_file))
        # Packages of one source often share one copyright file (gcc-mingw-w64-base's): named after
        # the folder that holds it, it goes into the notices once.
        owner = os.path.basename(os.path.dirname(os.path.realpath(copyright_file)))
        return package, version, ("Debian's copyright file of %s" % owner, copyright_file)

    def toolchain(self, cid, path):
        package, version, copyright_file = self.debian_package(path)
        texts = [copyright_file]
        if cid in ("libstdc++", "libgcc"):
            name = {"libstdc++": "GNU C++ library (libstdc++), from GCC",
                    "libgcc": "GCC's run-time library (libgcc)"}[cid]
            licence = "GPL-3.0-or-later WITH GCC-exception-3.1 (the GCC Runtime Library Exception)"
            texts.append(("Qt's source: LICENSES/GPL-3.0-only.txt", self.qt_file("LICENSES/GPL-3.0-only.txt")))
        elif cid == "winpthreads":
            name = "MinGW-w64 winpthreads"
            licence = "file by file, as the copyright file gives: " + ", ".join(
                dep5_licences(texts[0][1], ["mingw-w64-libraries/winpthreads/"], ["tests"]))
        else:
            name = "MinGW-w64 C run-time and Windows import libraries"
            licence = "file by file, as the copyright file gives: " + ", ".join(
                dep5_licences(texts[0][1], ["*", "mingw-w64-crt/"], []))
        return Component(cid, name, "%s (Debian package %s)" % (version, package), licence, texts, package=package)

    def translation_component(self):
        package, version, copyright_file = self.debian_package(self.translation)
        return Component("qt-translation-ru", "Qt's Russian translation (qtbase_ru.qm)",
                         "%s (Debian package %s)" % (version, package),
                         "GPL-3.0-only WITH Qt-GPL-exception-1.0, as Debian's copyright file says",
                         [copyright_file,
                          ("Qt's source: LICENSES/GPL-3.0-only.txt", self.qt_file("LICENSES/GPL-3.0-only.txt")),
                          ("Qt's source: LICENSES/Qt-GPL-exception-1.0.txt",
                           self.qt_file("LICENSES/Qt-GPL-exception-1.0.txt"))], package=package)

    def program(self):
        return Component("lunar-calendar", "lunar-calendar, the program itself", self.version, "MIT",
                         [("LICENSE.txt", self.program_licence)] if self.program_licence else [])

    @functools.cached_property
    def linked(self):
        """Every component the link map shows in the program (and Qt's translation, which is inside
        the program's own resources), with where it comes in: {id: Component}. What belongs to no
        known component comes as an id beginning with "?"."""
        found, modules = {}, {}

        def add(cid, make, where):
            if cid not in found:
                found[cid] = make()
            if len(found[cid].linked) < 3 and where not in found[cid].linked:
                found[cid].linked.append(where)

        def unknown(where):
            add("?" + where, lambda: Component("?" + where, where, "", "", []), where)

        qt_roots = [os.path.join(self.qt, "lib") + os.sep, os.path.join(self.qt, "plugins") + os.sep]
        for path, member in self.inputs:
            where = "%s(%s)" % (path, member) if member else path
            base = os.path.basename(path)
            if path.startswith(tuple(qt_roots)):
                if member:
                    key = (base, member)
                else:  # <prefix>/lib/objects-<config>/<Target>/<path>: an object library's object
                    match = re.search(r"/objects-[^/]+/([^/]+)/(.+)$", path)
                    key = ("objects/" + match.group(1), match.group(2)) if match else (base, "")
                if key not in self.objects:
                    unknown(where)
                for row in self.objects.get(key, []):
                    # Qt's own code: its module. A library Qt bundles is third-party code (Qt's
                    # headers that it includes for its configuration belong to Qt Core).
                    if not row["module"].startswith("Bundled"):
                        rows, wheres = modules.setdefault(row["module"], ([], {}))
                        rows.append(row)
                        wheres[where] = None
                    for source in row["sources"]:
                        for record in self.records:
                            if record.covers(source):
                                add(record.id, lambda r=record: self.record(r), where)
            elif re.search(r"/lib/gcc/[^/]+/[^/]+/", path):
                cid = "libstdc++" if base.startswith(("libstdc++", "libsupc++")) else "libgcc"
                add(cid, lambda: self.toolchain(cid, path), where)
            elif re.search(r"/[^/]+-w64-mingw32/lib/", path):
                cid = "winpthreads" if base in ("libwinpthread.a", "libpthread.a") else "mingw-w64-crt"
                add(cid, lambda: self.toolchain(cid, path), where)
            elif not os.path.isabs(path):  # the program's own objects, from its build folder
                add("lunar-calendar", self.program, where)
            else:
                unknown(where)
        for module, (rows, wheres) in modules.items():
            component = self.qt_module(module, rows)
            component.linked = list(wheres)[:3]
            found[component.id] = component
        if self.translation:
            add("qt-translation-ru", self.translation_component,
                "the program's own resources (%s)" % os.path.basename(self.translation))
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


def dep5_licences(path, prefixes, excluded):
    """The licences of a machine-readable Debian copyright file's stanzas whose files begin with
    one of 'prefixes' (and hold none of the words 'excluded'), in the order they come."""
    found = []
    for stanza in re.split(r"\n\s*\n", read_text(path)):
        files = re.search(r"^Files:((?:.*\n?)(?:[ \t].*\n?)*)", stanza, re.M)
        licence = re.search(r"^License: *(\S.*)$", stanza, re.M)
        if not files or not licence:
            continue
        patterns = files.group(1).split()
        if any(p == prefix or p.startswith(prefix) for p in patterns for prefix in prefixes) and \
                not any(word in p for p in patterns for word in excluded):
            if licence.group(1).strip() not in found:
                found.append(licence.group(1).strip())
    return found


# --- The notices ---------------------------------------------------------------------------------


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def normalised(text):
    return " ".join(text.split())


def section_id(line):
    match = re.match(r"^\[([^\]]+)\] ", line)
    return match.group(1) if match else None


def cmd_notices(args):
    release = Release(args.qt, args.map, args.translation, args.program_licence, args.version)
    linked = release.linked
    unknown_inputs = [c.name for c in linked.values() if c.id.startswith("?")]
    if unknown_inputs:
        raise SystemExit("no notice can be derived for what the program links from:\n  " + "\n  ".join(unknown_inputs))
    records, unknown = release.configured_records()
    for record in unknown:
        print("note: Qt's attribution record %s (%s) is not in the table of configure features; listed"
              % (record.id, record.folder), file=sys.stderr)
    # The program, Qt's libraries and plugins, the third-party components the configuration enabled
    # (some of which the link map shows too), Qt's translation, the compiler's run-time.
    ordered = [c for c in linked.values() if c.id == "lunar-calendar"]
    ordered += sorted((c for c in linked.values() if c.id.startswith("qt-") and c.id != "qt-translation-ru"),
                      key=lambda c: list(QT_MODULES.values()).index(c.name) if c.name in QT_MODULES.values() else 99)
    ordered += sorted((release.record(r) for r in records), key=lambda c: c.name.lower())
    ordered += [c for c in linked.values() if c.id == "qt-translation-ru"]
    ordered += sorted((c for c in linked.values() if c.package and c.id != "qt-translation-ru"), key=lambda c: c.id)
    unique = {}
    for c in ordered:
        unique.setdefault(c.id, c)
    components = list(unique.values())

    out = []
    title = "lunar-calendar %s for Windows (%s): third-party notices" % (args.version, args.arch)
    out += [title, "=" * len(title), ""]
    out += wrap("lunar-calendar.exe is the lunar planting calendar, under the MIT licence (LICENSE.txt), with "
                "Qt and the components below built into it, each under its own licence. For each: its "
                "version, its licence and its copyright lines; the full text of every licence follows the "
                "list. Where to get the sources of each, and how to rebuild the program and link it with a "
                "changed Qt, is in SOURCES.txt.")
    out += ["", "Components", "----------"]
    for number, c in enumerate(components, 1):
        out.append("%3d. %s, %s" % (number, c.name, c.version))
    texts = []
    for c in components:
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
    sys.stdout.write("\n".join(out) + "\n")


def wrap(text, width=100, indent="", hang=None):
    """A paragraph in lines of up to 'width' characters; continuation lines indented by 'hang',
    by default under the text of a list item ("- ", "1. ") or as the first line."""
    if hang is None:
        item = re.match(r"(- |\d+\. )", text)
        hang = indent + " " * len(item.group(1)) if item else indent
    lines, line = [], indent
    for word in text.split():
        if len(line) + len(word) + 1 > width and line.strip():
            lines.append(line.rstrip())
            line = hang
        line += word + " "
    if line.strip():
        lines.append(line.rstrip())
    return lines


def cmd_check(args):
    release = Release(args.qt, args.map, args.translation, args.program_licence)
    notices = read_text(args.notices)
    sections = {section_id(line) for line in notices.splitlines()} - {None}
    flat = normalised(notices)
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
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("ok: every component linked into the program has its notice and licence texts (%d components)"
              % len(release.linked))
    return 1 if failures else 0


# --- The sources ---------------------------------------------------------------------------------


def cmd_sources(args):
    release = Release(args.qt, args.map, args.translation)
    linked = release.linked
    source_files = sorted(os.listdir(os.path.join(release.legal, "source")))
    debian = release.qt_debian
    checksum = re.search(r"sha256 (\w+)", release.qt_source)

    def source_of(package):
        """'name version' of a binary package's Debian source, and of the sources built into it."""
        fields = subprocess.run(["dpkg-query", "-W", "-f=${source:Package} ${source:Version}\n${Built-Using}", package],
                                capture_output=True, text=True).stdout.split("\n", 1)
        built_using = re.findall(r"([\w.+-]+) \(= ([^)]+)\)", fields[1] if len(fields) > 1 else "")
        return fields[0].strip(), ["%s %s" % pair for pair in built_using]

    others = []
    for cid, what in (("qt-translation-ru", "Qt's Russian translation"),
                      ("mingw-w64-crt", "The MinGW-w64 run-time and winpthreads"),
                      ("libgcc", "GCC's libraries (libgcc, libstdc++)")):
        if cid in linked:
            source, built_using = source_of(linked[cid].package)
            line = "- %s: Debian's source package %s" % (what, source)
            if built_using:
                line += ", built with the sources of %s" % ", ".join(built_using)
            commands = ["apt-get source %s" % entry.replace(" ", "=") for entry in [source] + built_using]
            others.append(line + " (" + "; ".join(commands) + ").")

    title = "lunar-calendar %s for Windows (%s): its sources, and how to rebuild and relink it" % (args.version, args.arch)
    out = [title, "=" * len(title), ""]
    out += wrap("lunar-calendar.exe holds the program and, linked in statically, Qt and the other components "
                "that THIRD-PARTY-NOTICES.txt lists. Qt is used under the GNU LGPL version 3, which lets you "
                "change Qt and use the program with your version; below is where the exact sources are, and "
                "how to do that.")
    out += ["", "The exact sources", "-----------------"]
    program = "the project lunar-calendar at version %s" % args.version
    if args.commit:
        program += ", commit %s" % args.commit
    out += wrap("- The program: %s, published with this archive." % program, indent="  ")
    if debian:
        out += wrap("- Qt: Debian's source package %s %s, its files %s published beside this archive, and in "
                    "Debian's archive (apt-get source %s=%s); the SHA-256 of its .dsc is %s."
                    % (debian.group(1), debian.group(2), ", ".join(source_files), debian.group(1), debian.group(2),
                       checksum.group(1) if checksum else "given in it"), indent="  ")
    else:
        out += wrap("- Qt: %s, as %s, published beside this archive." % (release.qt_source, ", ".join(source_files)),
                    indent="  ")
    for line in others:
        out += wrap(line, indent="  ")
    out += ["", "Rebuilding the program", "----------------------"]
    out += wrap("On Debian 12, in the program's sources, run packaging/windows/build.sh (--arch %s). It installs "
                "the MinGW-w64 cross compilers, builds a static Qt from Debian's qt6-base source package once "
                "(35 to 65 minutes) and the program with it, and makes this archive again. With the same "
                "versions of Debian's packages the program and the archive come out the same, byte for byte." % args.arch)
    out += ["", "Linking the program with a changed Qt", "--------------------------------------"]
    out += wrap("1. Unpack Qt's source: dpkg-source -x %s qtbase (or take any qtbase %s tree) and change it."
                % (next((f for f in source_files if f.endswith(".dsc")), "qt6-base_<version>.dsc"), release.qt_version),
                indent="  ")
    out += wrap("2. In the program's sources: packaging/windows/build.sh --qt-source <your qtbase tree>. It "
                "builds a static Qt from your tree, kept apart from any Qt built from other sources (by a "
                "checksum of every file), and links the program with it.", indent="  ")
    out += [""] + wrap("Your tree must be Qt %s, the version of the build machine's own Qt, whose moc, uic and "
                       "rcc the build uses." % release.qt_version)
    sys.stdout.write("\n".join(out) + "\n")


# --- The archive ---------------------------------------------------------------------------------


def cmd_archive(args):
    """Names in order, every entry's time the given one (in UTC, as a zip has no time zone), modes
    fixed, no extra fields: the same files make the same zip."""
    stamp = time.gmtime(args.epoch)[:6]
    entries = sorted(entry.split("=", 1) for entry in args.entries)
    with zipfile.ZipFile(args.out + ".partial", "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3
            info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                data = f.read()
            if name.endswith(".txt"):  # as Windows text files
                data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            archive.writestr(info, data, compresslevel=9)
    os.replace(args.out + ".partial", args.out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("licence-files")
    p.add_argument("--source", required=True)
    p.set_defaults(run=cmd_licence_files)
    p = sub.add_parser("objects")
    p.add_argument("--source", required=True)
    p.add_argument("--build", required=True)
    p.set_defaults(run=cmd_objects)
    for name, run in (("notices", cmd_notices), ("check", cmd_check), ("sources", cmd_sources)):
        p = sub.add_parser(name)
        p.add_argument("--qt", required=True, help="the static Qt's prefix")
        p.add_argument("--map", required=True, help="the program's link map")
        p.add_argument("--translation", help="Qt's translation built into the program")
        if name != "sources":
            p.add_argument("--program-licence")
        if name == "check":
            p.add_argument("--notices", required=True)
        else:
            p.add_argument("--version", required=True)
            p.add_argument("--arch", required=True)
        if name == "sources":
            p.add_argument("--commit", default="")
        p.set_defaults(run=run)
    p = sub.add_parser("archive")
    p.add_argument("--epoch", type=int, required=True)
    p.add_argument("--out", required=True)
    p.add_argument("entries", nargs="+", metavar="NAME=FILE")
    p.set_defaults(run=cmd_archive)
    args = parser.parse_args()
    return args.run(args) or 0


if __name__ == "__main__":
    sys.exit(main())
