# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The Debian side of the notices: machine-readable copyright files (DEP-5,
copyright-format 1.0), which say the licence of each file of a package's source, and dpkg's
records of which package holds a file, its version and its source."""

import os
import re
import subprocess

from . import ReleaseError
from .text import read_text


class Copyright:
    """A machine-readable Debian copyright file: its Files paragraphs, in order, each as
    (patterns, licence), the licence being the first line of its License field; the copyright
    lines of each (copyrights, in the same order), and the text of each licence it gives one for
    (texts, by the licence's name: a stand-alone License paragraph's, else the first Files
    paragraph's that has one)."""

    def __init__(self, text):
        self.files, self.copyrights, self.texts = [], [], {}
        for paragraph in re.split(r"\n[ \t]*\n", text):
            fields = {}
            name = None
            for line in paragraph.splitlines():
                if line.startswith("#"):
                    continue
                if line[:1] in (" ", "\t"):
                    if name:
                        fields[name] += "\n" + line
                    continue
                name, _, value = line.partition(":")
                name = name.strip().lower()
                fields[name] = value
            # The licence's short name is on the field's first line; the text, if any, follows.
            licence, _, licence_text = fields.get("license", "").partition("\n")
            licence = licence.strip()
            # Continuation lines less the one space that marks them; a line of "." is an empty one.
            licence_text = "\n".join("" if line.strip() == "." else line[1:].rstrip()
                                     for line in licence_text.splitlines())
            if licence_text.strip() and ("files" not in fields or licence not in self.texts):
                self.texts[licence] = licence_text.strip("\n") + "\n"
            if "files" in fields and licence:
                self.files.append((fields["files"].split(), licence))
                self.copyrights.append([line.strip() for line in fields.get("copyright", "").splitlines()
                                        if line.strip()])

    @classmethod
    def read(cls, path):
        return cls(read_text(path))

    def paragraphs_under(self, prefixes, excluded=()):
        """The numbers of the paragraphs with a pattern that is one of 'prefixes' or begins with
        one, and none that holds one of the words 'excluded'."""
        return [n for n, (patterns, _) in enumerate(self.files)
                if any(p == prefix or p.startswith(prefix) for p in patterns for prefix in prefixes)
                and not any(word in p for p in patterns for word in excluded)]

    def upstream_paragraphs(self):
        """The numbers of the paragraphs of the upstream files: all but those of the packaging
        itself (debian/)."""
        return [n for n, (patterns, _) in enumerate(self.files)
                if not all(p == "debian" or p.startswith("debian/") for p in patterns)]

    def licences_of(self, paragraphs):
        """The licences of these paragraphs, each once, in the order they come."""
        found = []
        for n in paragraphs:
            if self.files[n][1] not in found:
                found.append(self.files[n][1])
        return found

    def copyrights_of(self, paragraphs):
        """The copyright lines of these paragraphs, each once, in the order they come."""
        found = []
        for n in paragraphs:
            found += [line for line in self.copyrights[n] if line not in found]
        return found

    def licences_under(self, prefixes, excluded=()):
        """The licences of the paragraphs of paragraphs_under."""
        return self.licences_of(self.paragraphs_under(prefixes, excluded))

    def upstream_licences(self):
        """The licences of the upstream files."""
        return self.licences_of(self.upstream_paragraphs())


# The licences of the GNU family by their short names in copyright files (GPL-3, LGPL-2.1+).
GNU_SHORT_NAME = re.compile(r"((?:A|L)?GPL)-(\d)(\.\d)?(\+)?$", re.I)


def spdx_expression(licence, known):
    """A copyright file's licence ("GPL-3 with Qt-1.0 exception") as an SPDX expression
    ("GPL-3.0-only WITH Qt-GPL-exception-1.0"), or None where a part of it is not one of the SPDX
    identifiers 'known' (or of the GNU family, which copyright-format 1.0 names by version, '+'
    for 'or later'). An exception is known by its identifier less the word 'exception' and the
    licence family's name (Qt-GPL-exception-1.0: Qt-1.0)."""
    match = re.fullmatch(r"(\S+)(?: with (\S+) exception)?", licence.strip(), re.I)
    if not match:
        return None
    name, exception = match.groups()
    gnu = GNU_SHORT_NAME.match(name)
    if gnu:
        family, major, minor, later = gnu.groups()
        spdx = "%s-%s%s-%s" % (family.upper(), major, minor or ".0", "or-later" if later else "only")
    else:
        spdx = next((k for k in known if k.lower() == name.lower()), None)
    if spdx is None:
        return None
    if exception:
        def short(identifier):
            return re.sub(r"-(exception|A?L?GPL)(?=-|$)", "", identifier, flags=re.I).lower()
        spdx_exception = next((k for k in known if "exception" in k.lower() and short(k) == exception.lower()), None)
        if spdx_exception is None:
            return None
        spdx += " WITH " + spdx_exception
    return spdx


# --- dpkg --------------------------------------------------------------------------------------------


def owner(path):
    """The Debian package that holds a file (by its real path, else by the path given)."""
    for candidate in (os.path.realpath(path), path):
        found = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if found.returncode == 0:
            return found.stdout.split(":", 1)[0].strip()
    raise ReleaseError("no Debian package owns %s, so its notices cannot be found" % path)


def version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                          text=True).stdout.strip()


def copyright_file(package):
    """(title, path) of a package's copyright file. Packages of one source often share one
    (gcc-mingw-w64-base's): titled after the folder that holds it, it goes into the notices once."""
    path = "/usr/share/doc/%s/copyright" % package
    if not os.path.isfile(path):
        raise ReleaseError("the copyright file of the Debian package %s is missing (%s); its notices cannot be "
                           "taken from it" % (package, path))
    return "Debian's copyright file of %s" % os.path.basename(os.path.dirname(os.path.realpath(path))), path


def source_of(package):
    """'name version' of a binary package's Debian source, and of the sources built into it."""
    fields = subprocess.run(["dpkg-query", "-W", "-f=${source:Package} ${source:Version}\n${Built-Using}", package],
                            capture_output=True, text=True).stdout.split("\n", 1)
    built_using = re.findall(r"([\w.+-]+) \(= ([^)]+)\)", fields[1] if len(fields) > 1 else "")
    return fields[0].strip(), ["%s %s" % pair for pair in built_using]
