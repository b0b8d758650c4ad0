# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The bill of materials beside each release file: an SPDX 2.3 document in JSON,
<release file>.spdx.json, for a reader that is a program (a distributor's tools, an
administrator's vulnerability scanner, a software catalogue). It describes the program as the
release file (its SHA-256), and every component THIRD-PARTY-NOTICES.txt names as a package the
program links statically (or, for Qt's translation, holds): its version, its licence as an SPDX
expression, its copyright lines, and the Debian source package it was built from, as its download
location and as a package URL (pkg:deb), by which Debian's security tracker knows it.

The components are the notices' own (notices.components), not found a second time. Qt's part is
taken from Qt's own bill of materials where the static Qt's build wrote one
(<prefix>/sbom/qtbase-<version>.spdx, in SPDX's tag:value form, since Debian has no spdx-tools
for Qt to write JSON with): of the packages it names, which describe Qt's whole build, only those
of the modules and third-party code the program links. A static Qt without one gets its part from
the same records as the notices; the document says which (creationInfo.comment, and each package's
comment).

Licence identifiers are SPDX's (its licence list as Debian's reuse package carries it); a licence
the list does not have is a LicenseRef- with its text from where the licence was found. Two builds
of one commit give the same bytes: the document's time is the commit's, and its namespace is
derived from its content.
"""

import hashlib
import importlib.util
import json
import os
import re
import time
import urllib.parse
import uuid

from . import ReleaseError, notices
from .debian import GNU_SHORT_NAME, source_of, spdx_expression
from .text import read_text

SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "spdx-schema-2.3.json")
NOASSERTION = "NOASSERTION"
# Everything third-party in the program came from Debian's archive, built from its source packages.
DEBIAN = "Organization: Debian"
# The one name in Debian's copyright files whose licence SPDX knows under another.
DEBIAN_NAMES = {"expat": "MIT"}


def spdx_id(name):
    """An SPDX element's identifier from a component's id: SPDXRef- and letters, digits, '.' and '-'."""
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]", "-", name)


def licence_ref(name):
    return "LicenseRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", name).strip("-")


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


# --- SPDX's licence list -------------------------------------------------------------------------


class LicenceList:
    """SPDX's licence list and its exceptions (licenses.json and exceptions.json, as SPDX publishes
    them): identifiers by their lower case, since SPDX matches them without case."""

    def __init__(self, folder):
        try:
            with open(os.path.join(folder, "licenses.json"), encoding="utf-8") as f:
                licences = json.load(f)
            with open(os.path.join(folder, "exceptions.json"), encoding="utf-8") as f:
                exceptions = json.load(f)
        except OSError as error:
            raise ReleaseError("SPDX's licence list cannot be read: %s" % error) from None
        self.version = licences["licenseListVersion"]
        self.licences = {entry["licenseId"].lower(): entry["licenseId"] for entry in licences["licenses"]}
        self.exceptions = {entry["licenseExceptionId"].lower(): entry["licenseExceptionId"]
                           for entry in exceptions["exceptions"]}
        self.deprecated = {entry["licenseId"] for entry in licences["licenses"] if entry.get("isDeprecatedLicenseId")}
        self.deprecated |= {entry["licenseExceptionId"] for entry in exceptions["exceptions"]
                            if entry.get("isDeprecatedLicenseId")}


def licence_list():
    """SPDX's licence list as Debian's reuse package carries it (reuse/resources/)."""
    found = importlib.util.find_spec("reuse")
    if found is None or not found.submodule_search_locations:
        raise ReleaseError("SPDX's licence list is read from Debian's reuse package, which is not installed "
                           "(scripts/packages/windows-<arch>.txt)")
    return LicenceList(os.path.join(list(found.submodule_search_locations)[0], "resources"))


# --- licence expressions -------------------------------------------------------------------------


def parse(expression):
    """An SPDX licence expression as a tree: ("OR"|"AND", [terms]), ("WITH", licence, exception) or
    ("ID", identifier). Operators in any case (Qt's records write "FTL or GPL-2.0")."""
    tokens = re.findall(r"\(|\)|[^\s()]+", expression)
    position = 0

    def peek():
        return tokens[position].upper() if position < len(tokens) else None

    def take():
        nonlocal position
        position += 1
        return tokens[position - 1]

    def terms(operator, inner):
        found = [inner()]
        while peek() == operator:
            take()
            found.append(inner())
        return found[0] if len(found) == 1 else (operator, found)

    def atom():
        if peek() == "(":
            take()
            found = terms("OR", both)
            if peek() != ")":
                raise ValueError("no ')'")
            take()
            return found
        if peek() in (None, ")", "AND", "OR", "WITH"):
            raise ValueError("a licence is missing")
        licence = ("ID", take())
        if peek() == "WITH":
            take()
            if peek() in (None, "(", ")", "AND", "OR", "WITH"):
                raise ValueError("an exception is missing")
            return ("WITH", licence, ("ID", take()))
        return licence

    def both():
        return terms("AND", atom)

    tree = terms("OR", both)
    if position != len(tokens):
        raise ValueError("'%s' follows a complete expression" % tokens[position])
    return tree


def written(tree, outer=None):
    kind = tree[0]
    if kind == "ID":
        return tree[1]
    if kind == "WITH":
        return "%s WITH %s" % (tree[1][1], tree[2][1])
    text = (" %s " % kind).join(written(term, kind) for term in tree[1])
    return "(%s)" % text if outer and outer != kind else text


def identifiers(tree):
    """[(identifier, is an exception)] of a tree."""
    if tree[0] == "ID":
        return [(tree[1], False)]
    if tree[0] == "WITH":
        return [(tree[1][1], False), (tree[2][1], True)]
    return [found for term in tree[1] for found in identifiers(term)]


def mapped(tree, leaf):
    if tree[0] == "ID":
        return leaf(tree[1], False)
    if tree[0] == "WITH":
        return ("WITH", leaf(tree[1][1], False), leaf(tree[2][1], True))
    return (tree[0], [mapped(term, leaf) for term in tree[1]])


# --- Qt's own bill of materials (tag:value) ------------------------------------------------------


def read_tag_value(text, where):
    """The (tag, value) pairs of an SPDX tag:value document, in order; a value in <text>...</text>
    is the text between, over as many lines as it takes."""
    pairs = []
    lines = text.splitlines()
    number = 0
    while number < len(lines):
        line = lines[number]
        number += 1
        if not line.strip() or line.startswith("#"):
            continue
        tag, colon, value = line.partition(":")
        if not colon or not re.fullmatch(r"[A-Za-z]+", tag):
            raise ReleaseError("%s, line %d, is not 'Tag: value': %s" % (where, number, line[:80]))
        value = value.strip()
        if value.startswith("<text>"):
            start = number
            while "</text>" not in value and number < len(lines):
                value += "\n" + lines[number]
                number += 1
            if "</text>" not in value:
                raise ReleaseError("%s, line %d: a <text> that never ends" % (where, start))
            value = value[len("<text>"):value.index("</text>")]
        pairs.append((tag, value))
    return pairs


class QtSbom:
    """Qt's own bill of materials of its build: its packages, files and relationships, and the
    texts of the licences it names that SPDX's list does not have."""

    STARTS = ("PackageName", "FileName", "SnippetSPDXID", "LicenseID")

    def __init__(self, path):
        self.path = path
        self.name = os.path.basename(path)
        self.sha256 = sha256(path)
        self.elements, self.relationships = [], []
        current = {}
        for tag, value in read_tag_value(read_text(path), path):
            if tag in self.STARTS:
                current = {"kind": tag}
                self.elements.append(current)
            if tag == "Relationship":
                parts = value.split()
                if len(parts) != 3:
                    raise ReleaseError("%s: a relationship is not 'A TYPE B': %s" % (path, value))
                self.relationships.append(tuple(parts))
            else:
                current.setdefault(tag, []).append(value)
        self.packages = [e for e in self.elements if e["kind"] == "PackageName"]
        if not self.packages:
            raise ReleaseError("%s names no package: not Qt's bill of materials" % path)
        files = {e["SPDXID"][0]: e["FileName"][0] for e in self.elements if e["kind"] == "FileName"}
        self.files_of = {}
        for a, kind, b in self.relationships:
            if kind == "CONTAINS" and b in files:
                self.files_of.setdefault(a, []).append(files[b])
        self.licence_texts = {e["LicenseID"][0]: e.get("ExtractedText", [""])[0]
                              for e in self.elements if e["kind"] == "LicenseID"}

    @staticmethod
    def field(package, tag, default=""):
        return package.get(tag, [default])[0]

    def module(self, module):
        """The package of one of Qt's libraries or plugins, by the name of its archive
        (libQt6Core.a, plugins/platforms/libqwindows.a: Core, qwindows, as the notices name
        them), else by its own name (EntryPointPrivate, which names no archive); or None."""
        for package in self.packages:
            for name in self.files_of.get(self.field(package, "SPDXID"), []):
                if re.sub(r"^lib(Qt6)?|\.a$", "", os.path.basename(name)) == module:
                    return package
        for package in self.packages:
            if "-qt-module-" in self.field(package, "SPDXID") and \
                    self.field(package, "PackageName") in (module, module + "Private"):
                return package
        return None

    def attribution(self, folder, index):
        """The first package Qt made of an attribution record: the index'th of the
        qt_attribution.json in the source folder 'folder'; or None."""
        for package in self.packages:
            found = re.search(r"Information extracted from:\s*(\S+)\s+Entry index:\s*(\d+)",
                              self.field(package, "PackageComment"))
            if found and int(found.group(2)) == index and \
                    found.group(1).endswith("/" + folder + "/qt_attribution.json"):
                return package
        return None


# --- the document --------------------------------------------------------------------------------


class Bill:
    """What the documents of one build of the program hold but for the release file: the program
    and its components as SPDX packages, and the licences outside SPDX's list they name."""

    def __init__(self, release, arch, site, epoch, commit="", licences=None):
        self.release, self.arch, self.site, self.commit = release, arch, site, commit
        self.created = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch))
        self.licences = licences or licence_list()
        path = os.path.join(release.qt, "sbom", "qtbase-%s.spdx" % release.qt_version)
        self.qt_sbom = QtSbom(path) if os.path.isfile(path) else None
        self.extracted = {}  # LicenseRef -> {licenseId, name, extractedText, comment}
        listed = notices.components(release)
        program = [c for c in listed if c.id == "lunar-calendar"]
        if not program or not program[0].licence:
            raise ReleaseError("the bill of materials needs the program's licence file (--program-licence)")
        self.program = program[0]
        self.holder = self.copyright_holder()
        self.packages = [self.package(c) for c in listed if c is not self.program]

    # --- licences

    def resolved(self, expression, where, text_of):
        """An expression of a licence in the words of where it was recorded, in SPDX's: each
        identifier as SPDX's list has it (the GNU family's short names, GPL-2.0 or LGPL-2.1+, as
        -only and -or-later), and one the list has not, or names only as deprecated, as a
        LicenseRef- whose text text_of(name) gives. An expression that does not parse (Qt's record
        of the ICC profile says "ICC License") is one licence's name."""
        if expression in ("", NOASSERTION, "NONE"):
            return expression or NOASSERTION
        try:
            tree = parse(expression)
        except ValueError:
            tree = ("ID", expression)

        def leaf(name, exception):
            known = self.licences.exceptions if exception else self.licences.licences
            found = known.get(name.lower())
            if found and found not in self.licences.deprecated:
                return ("ID", found)
            gnu = GNU_SHORT_NAME.match(name)
            if gnu and not exception:
                family, major, minor, later = gnu.groups()
                return ("ID", "%s-%s%s-%s" % (family.upper(), major, minor or ".0", "or-later" if later else "only"))
            if name.lower() in DEBIAN_NAMES and not exception:
                return ("ID", DEBIAN_NAMES[name.lower()])
            ref = name if name.startswith("LicenseRef-") else licence_ref(name)
            text, comment = text_of(name)
            if not text:
                raise ReleaseError("the licence %s of %s is not on SPDX's licence list %s, and no text of it is "
                                   "known to give the bill of materials" % (name, where, self.licences.version))
            return ("ID", self.extract(ref, name, text, comment, where))

        return written(mapped(tree, leaf))

    def qt_licence_text(self, name):
        """A licence Qt's own bill of materials or its source (LICENSES/) gives the text of."""
        if self.qt_sbom and self.qt_sbom.licence_texts.get(name):
            return self.qt_sbom.licence_texts[name], "from Qt's own bill of materials (%s)" % self.qt_sbom.name
        path = self.release.qt_file("LICENSES/%s.txt" % name)
        if os.path.isfile(path):
            return read_text(path), "from Qt's source: LICENSES/%s.txt" % name
        return "", ""

    def record_licence_text(self, component):
        def text_of(name):
            text, comment = self.qt_licence_text(name)
            if text:
                return text, comment
            if component.texts:
                return ("\n".join(read_text(path) for _, path in component.texts),
                        "from Qt's source: " + ", ".join(title.split(": ", 1)[-1] for title, _ in component.texts))
            # Public domain: the record's words are all there is.
            return ("\n".join([component.record.licence] + component.copyrights),
                    "the words of Qt's attribution record %s" % component.id)
        return text_of

    def extract(self, ref, name, text, comment, where):
        """A licence outside SPDX's list, by the LicenseRef- the document names it by."""
        if ref in self.extracted and self.extracted[ref]["extractedText"] != text:
            raise ReleaseError("the licence %s of %s has another text than the one of the same name already in "
                               "the bill of materials (%s)" % (ref, where, self.extracted[ref]["comment"]))
        self.extracted.setdefault(ref, {"licenseId": ref, "name": name, "extractedText": text, "comment": comment})
        return ref

    def debian_licence(self, component):
        """The licence of a component read from Debian's copyright file: those of the paragraphs
        that apply, all of them, each in SPDX's words where its list has them (copyright-format
        writes "GPL-3 with Qt-1.0 exception", "BSD-2-clause-NetBSD and ISC", "expat"), else as a
        LicenseRef- of the source package's, with the copyright file's text of it."""
        dep5 = component.dep5
        source = source_of(component.package)[0].split(" ", 1)[0]
        current = [i for i in list(self.licences.licences.values()) + list(self.licences.exceptions.values())
                   if i not in self.licences.deprecated]
        texts = {name.lower(): text for name, text in dep5.texts.items()}

        def one(licence):
            parts = re.split(r" (and|or) ", licence.strip(), flags=re.I)
            if len(parts) > 1:
                return "(%s)" % " ".join(one(part) if n % 2 == 0 else part.upper() for n, part in enumerate(parts))
            found = spdx_expression(licence, current) or DEBIAN_NAMES.get(licence.lower())
            if found:
                return found
            text = texts.get(licence.lower())
            comment = "from Debian's copyright file of %s" % component.package
            if not text:
                text, comment = licence, ("Debian's copyright file of %s names this licence and gives no text of it"
                                          % component.package)
            return self.extract(licence_ref("%s-%s" % (source, licence)), licence, text, comment, component.name)

        licences = dep5.licences_of(component.paragraphs)
        if not licences:
            raise ReleaseError("Debian's copyright file of %s gives no licence for %s"
                               % (component.package, component.name))
        return written(parse(" AND ".join(one(licence) for licence in licences)))

    # --- packages

    def copyright_holder(self):
        for line in read_text(self.release.program_licence).splitlines():
            found = re.match(r"\s*Copyright\s+(?:\([cC]\)\s*|©\s*)?[\d, -]+\s+(\S.*?)\s*$", line)
            if found:
                return found.group(1)
        raise ReleaseError("the program's licence %s has no copyright line to name its holder by"
                           % self.release.program_licence)

    def source(self, component):
        """(Debian source package, version, [the sources built into it]) a component was built
        from, or None where it was not built from one of Debian's."""
        if component.package:
            source, built_using = source_of(component.package)
            name, _, version = source.partition(" ")
            return name, version, [tuple(entry.split(" ", 1)) for entry in built_using]
        if self.release.qt_debian:
            return self.release.qt_debian.group(1), self.release.qt_debian.group(2), []
        return None

    def qt_part(self, component):
        """The package of Qt's own bill of materials that describes a component of Qt, or None."""
        if not self.qt_sbom:
            return None
        if component.record is not None:
            record = component.record
            index = [r for r in self.release.records if r.folder == record.folder].index(record)
            return self.qt_sbom.attribution(record.folder, index)
        # The module by the name its archive gives it (Core, qwindows), as the notices' id has it.
        modules = {"qt-" + row["module"].lower(): row["module"]
                   for rows in self.release.objects.values() for row in rows}
        return self.qt_sbom.module(modules.get(component.id, ""))

    def facts_of_qt(self, component, qt):
        """(comment, version, declared, concluded, copyright text) of a component of Qt from the
        package of Qt's own bill of materials that describes it."""
        field = QtSbom.field
        how = "From Qt's own bill of materials of the static Qt (%s): its package %s (%s)." % (
            self.qt_sbom.name, field(qt, "PackageName"), field(qt, "SPDXID"))
        declared = field(qt, "PackageLicenseDeclared", NOASSERTION)
        concluded = field(qt, "PackageLicenseConcluded", NOASSERTION)
        if component.record is None:
            # Of the licences Qt offers its own code under, the one the program uses, as the notices say.
            concluded = self.release.qt_choice(declared)[0]
        return how, field(qt, "PackageVersion"), declared, concluded, field(qt, "PackageCopyrightText", NOASSERTION)

    def facts_of_notices(self, component, of_qt):
        """The same, as the notices have them."""
        how = ""
        if of_qt and component.record is None:
            how = ("Derived from the static Qt's build: the licences and copyright lines of Qt's sources of the "
                   "objects the program links from it.")
        if of_qt and self.qt_sbom:
            how = ("Qt's own bill of materials (%s) has no package of it: as the notices have it. %s"
                   % (self.qt_sbom.name, how)).strip()
        concluded = component.expression
        if component.record is not None and not concluded:
            # A record without an identifier (Qt 6.4's of public-domain code): its own words.
            concluded = self.extract(licence_ref("%s-%s" % (component.id, component.record.licence)),
                                     "%s (%s)" % (component.record.licence, component.name),
                                     "\n".join([component.record.licence] + component.copyrights),
                                     "the words of Qt's attribution record %s" % component.id, component.name)
        return (how, component.version_info, component.declared or concluded, concluded,
                "\n".join(component.copyrights) or NOASSERTION)

    def source_fields(self, component):
        """supplier, downloadLocation, sourceInfo and the package URLs of the Debian source package
        a component was built from; of Qt built from a tree of the builder's own, what is known."""
        source = self.source(component)
        if not source:
            return {"supplier": NOASSERTION, "downloadLocation": NOASSERTION,
                    "sourceInfo": "Built from %s." % self.release.qt_source}, []
        name, version, built_using = source
        words = "Built from Debian's source package %s %s, with Debian's changes to it" % (name, version)
        if built_using:
            words += ", and with the sources of %s" % ", ".join(" ".join(pair) for pair in built_using)
        sources = [(name, version)] + built_using
        words += " (apt-get source %s)." % " ".join("%s=%s" % pair for pair in sources)
        return {"supplier": DEBIAN,
                "downloadLocation": "https://snapshot.debian.org/package/%s/%s/" % (
                    name, urllib.parse.quote(version, safe="")),
                "sourceInfo": words}, [purl(*pair) for pair in sources]

    def package(self, component):
        """The SPDX package of a component of the notices."""
        of_qt = component.record is not None or (component.id.startswith("qt-") and not component.package)
        qt = self.qt_part(component) if of_qt else None
        if qt:
            how, version, declared, concluded, copyright_text = self.facts_of_qt(component, qt)
        else:
            how, version, declared, concluded, copyright_text = self.facts_of_notices(component, of_qt)
        if component.record is not None:
            how += " Qt's attribution record %s (%s/qt_attribution.json)." % (component.id, component.record.folder)
            if component.usage:
                how += " " + component.usage
            text_of = self.record_licence_text(component)
        else:
            text_of = self.qt_licence_text
        if component.dep5 is not None:
            concluded = declared = self.debian_licence(component)
            copyright_text = "\n".join(component.dep5.copyrights_of(component.paragraphs)) or NOASSERTION
        else:
            concluded = self.resolved(concluded, component.name, text_of)
            declared = self.resolved(declared, component.name, text_of)
        if component.package:
            how = "From Debian's package %s %s and its copyright file. %s" % (component.package,
                                                                                component.version_info, how)

        package = {"SPDXID": spdx_id(component.id), "name": component.name}
        if version and version != "unknown":
            package["versionInfo"] = version
        fields, refs = self.source_fields(component)
        package["supplier"] = fields.pop("supplier")
        if qt and QtSbom.field(qt, "PackageSupplier"):
            package["originator"] = QtSbom.field(qt, "PackageSupplier")
        package.update(fields)
        package.update({"filesAnalyzed": False, "licenseConcluded": concluded, "licenseDeclared": declared,
                        "copyrightText": copyright_text})
        for value in (qt or {}).get("ExternalRef", []):
            category, kind, locator = value.split(None, 2)
            if (category, kind) in (("SECURITY", "cpe23Type"), ("PACKAGE-MANAGER", "purl")):
                refs.append({"referenceCategory": category, "referenceType": kind, "referenceLocator": locator})
        if refs:
            package["externalRefs"] = refs
        package["primaryPackagePurpose"] = "FILE" if component.id == "qt-translation-ru" else "LIBRARY"
        if how.strip():
            package["comment"] = how.strip()
        return package

    def program_package(self, release_file):
        program = self.program
        kind = {".zip": "the zip of the program, its licence, notices and sources text",
                ".msi": "the Windows Installer package of the program, its licence, notices and sources text"}
        words = "the project lunar-calendar at version %s" % program.version_info
        if self.commit:
            words += ", commit %s" % self.commit
        licence = self.resolved(program.expression, program.name, lambda _: ("", ""))
        copyrights = [line.strip() for line in read_text(self.release.program_licence).splitlines()
                      if line.strip().startswith("Copyright")]
        return {
            "SPDXID": spdx_id(program.id), "name": "lunar-calendar", "versionInfo": program.version_info,
            "packageFileName": os.path.basename(release_file),
            "checksums": [{"algorithm": "SHA256", "checksumValue": sha256(release_file)}],
            "supplier": "Organization: " + self.holder, "downloadLocation": NOASSERTION,
            "homepage": "http://" + self.site, "sourceInfo": "Built from %s." % words, "filesAnalyzed": False,
            "licenseConcluded": licence, "licenseDeclared": licence, "copyrightText": "\n".join(copyrights),
            "summary": "lunar-calendar for Windows (%s): %s" % (
                self.arch, kind.get(os.path.splitext(release_file)[1], os.path.basename(release_file))),
            "primaryPackagePurpose": "APPLICATION", "builtDate": self.created,
        }

    def document(self, release_file):
        """The document of one release file, as a JSON value."""
        program = self.program_package(release_file)
        if self.qt_sbom:
            qt_how = ("Qt's packages are taken from Qt's own bill of materials of the static Qt (%s, SHA-256 %s): "
                      "those of the modules and third-party code the program links, with Debian's source package as "
                      "their download location" % (self.qt_sbom.name, self.qt_sbom.sha256))
        else:
            qt_how = ("Qt's packages are derived from the static Qt's own records, as the notices are: its build wrote "
                      "no bill of materials of its own")
        relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                          "relatedSpdxElement": program["SPDXID"]}]
        for package in self.packages:
            kind = "CONTAINS" if package["primaryPackagePurpose"] == "FILE" else "STATIC_LINK"
            relationships.append({"spdxElementId": program["SPDXID"], "relationshipType": kind,
                                  "relatedSpdxElement": package["SPDXID"]})
        used = {i for p in self.packages + [program] for f in ("licenseConcluded", "licenseDeclared")
                for i in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", p[f])}
        document = {
            "spdxVersion": "SPDX-2.3",
            "dataLicense": "CC0-1.0",
            "SPDXID": "SPDXRef-DOCUMENT",
            "name": os.path.basename(release_file),
            "documentNamespace": "",
            "creationInfo": {
                "created": self.created,
                "creators": ["Organization: " + self.holder,
                             "Tool: lunar-calendar-release-%s" % self.program.version_info],
                "licenseListVersion": self.licences.version,
                "comment": ("The program and every component its THIRD-PARTY-NOTICES.txt names, as the release tool "
                            "(packaging/windows/release) derives them from what the link map of lunar-calendar.exe "
                            "shows linked into it. %s." % qt_how),
            },
            "packages": [program] + self.packages,
            "relationships": relationships,
            "hasExtractedLicensingInfos": [self.extracted[ref] for ref in sorted(self.extracted) if ref in used],
        }
        document["documentNamespace"] = "http://%s/spdx/%s-%s" % (self.site, document["name"], content_id(document))
        return document


def purl(name, version):
    """The package URL of a Debian source package (pkg:deb), the name Debian's security tracker and
    the scanners that read it know it by."""
    return {"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
            "referenceLocator": "pkg:deb/debian/%s@%s?arch=source" % (name, urllib.parse.quote(version, safe=""))}


def content_id(document):
    """A UUID of everything in the document but its namespace: the same document, the same
    namespace; another, another."""
    body = {key: value for key, value in document.items() if key != "documentNamespace"}
    return str(uuid.uuid5(uuid.NAMESPACE_URL, json.dumps(body, sort_keys=True, ensure_ascii=False)))


def serialised(document):
    return (json.dumps(document, indent=2, ensure_ascii=False) + "\n").encode("utf-8")


def write(path, document):
    with open(path + ".partial", "wb") as f:
        f.write(serialised(document))
    os.replace(path + ".partial", path)


# --- the check -----------------------------------------------------------------------------------


def notice_ids(notices_text):
    """The components of a notices file by their ids ([id] name), in order."""
    return [m.group(1) for m in re.finditer(r"^\[([^\]]+)\] ", notices_text, re.M)]


def check(document, release_file=None, notices_text=None, licences=None, schema=SCHEMA):
    """The failures of a bill of materials, [] when there are none: what SPDX 2.3's JSON schema
    refuses (and then nothing more is read), and what it cannot see: the time's form, a namespace
    that is not the one its content gives, an SPDXID twice or referred to and absent, a licence
    identifier SPDX's list has not (or names only as deprecated) or a LicenseRef without its text,
    a release file whose name or SHA-256 is not the described package's, a component of the
    notices missing or one more."""
    try:
        import jsonschema
    except ImportError:
        raise ReleaseError("the bill of materials is checked with Debian's python3-jsonschema, which is not "
                           "installed (scripts/packages/windows-<arch>.txt)") from None
    with open(schema, encoding="utf-8") as f:
        validator = jsonschema.Draft7Validator(json.load(f))
    failures = ["not SPDX 2.3 at %s: %s" % ("/".join(map(str, error.absolute_path)) or "the top", error.message)
                for error in sorted(validator.iter_errors(document), key=lambda e: [str(p) for p in e.absolute_path])]
    if failures:
        return failures
    licences = licences or licence_list()
    packages = document.get("packages", [])
    if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", document["creationInfo"]["created"]):
        failures.append("the time %s is not SPDX's YYYY-MM-DDThh:mm:ssZ" % document["creationInfo"]["created"])
    if document.get("documentNamespace", "")[-36:] != content_id(document):
        failures.append("the namespace %s is not the one the document's content gives (…-%s)"
                        % (document.get("documentNamespace"), content_id(document)))

    elements = [document["SPDXID"]] + [e["SPDXID"] for key in ("packages", "files", "snippets")
                                       for e in document.get(key, [])]
    for element in sorted({e for e in elements if elements.count(e) > 1}):
        failures.append("the SPDXID %s is given %d times" % (element, elements.count(element)))
    for relationship in document.get("relationships", []):
        for side in ("spdxElementId", "relatedSpdxElement"):
            element = relationship[side]
            if element not in elements and element not in ("NONE", NOASSERTION) and \
                    not element.startswith("DocumentRef-"):
                failures.append("the relationship %s %s %s names %s, which is in no element of the document" % (
                    relationship["spdxElementId"], relationship["relationshipType"],
                    relationship["relatedSpdxElement"], element))

    defined = {e["licenseId"] for e in document.get("hasExtractedLicensingInfos", [])}
    for package in packages:
        for field in ("licenseConcluded", "licenseDeclared"):
            expression = package.get(field, NOASSERTION)
            if expression in (NOASSERTION, "NONE"):
                continue
            try:
                tree = parse(expression)
            except ValueError as error:
                failures.append("the %s of %s, %s, is no licence expression (%s)"
                                % (field, package["name"], expression, error))
                continue
            for identifier, exception in identifiers(tree):
                known = licences.exceptions if exception else licences.licences
                if identifier.startswith("LicenseRef-") and not exception:
                    if identifier not in defined:
                        failures.append("the licence %s of %s (%s) has no text in hasExtractedLicensingInfos"
                                        % (identifier, package["name"], field))
                elif known.get(identifier.lower()) is None:
                    failures.append("the licence %s %s of %s (%s) is not on SPDX's licence list %s" % (
                        "exception" if exception else "identifier", identifier, package["name"], field,
                        licences.version))
                elif known[identifier.lower()] != identifier:
                    failures.append("the licence %s %s of %s (%s) is written %s on SPDX's licence list %s" % (
                        "exception" if exception else "identifier", identifier, package["name"], field,
                        known[identifier.lower()], licences.version))
                elif identifier in licences.deprecated:
                    failures.append("the licence identifier %s of %s (%s) is one SPDX's licence list %s deprecates"
                                    % (identifier, package["name"], field, licences.version))

    described = [r["relatedSpdxElement"] for r in document.get("relationships", [])
                 if r["spdxElementId"] == "SPDXRef-DOCUMENT" and r["relationshipType"] == "DESCRIBES"]
    if len(described) != 1:
        failures.append("the document describes %d packages, not one" % len(described))
    elif release_file:
        program = next((p for p in packages if p["SPDXID"] == described[0]), {})
        sums = {c["algorithm"]: c["checksumValue"] for c in program.get("checksums", [])}
        if program.get("packageFileName") != os.path.basename(release_file):
            failures.append("the described package is the file %s, not %s"
                            % (program.get("packageFileName"), os.path.basename(release_file)))
        if sums.get("SHA256") != sha256(release_file):
            failures.append("the SHA-256 of %s is %s, and the document gives %s"
                            % (os.path.basename(release_file), sha256(release_file), sums.get("SHA256")))

    if notices_text is not None:
        listed = {spdx_id(cid): cid for cid in notice_ids(notices_text)}
        names = {p["SPDXID"]: p["name"] for p in packages}
        for element, cid in listed.items():
            if element not in names:
                failures.append("the component %s of the notices is not in the bill of materials (no package %s)"
                                % (cid, element))
        for element, name in names.items():
            if element not in listed:
                failures.append("the package %s (%s) is in the bill of materials and no component of the notices"
                                % (element, name))
    return failures
