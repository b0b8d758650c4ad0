# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Qt's attribution records (qt_attribution.json): the third-party components in Qt's source, with
their versions, licences and copyright lines. Read from Qt's source tree when the static Qt is
built, and from the copies kept in <prefix>/legal/attribution/ when the program is."""

import glob
import json
import os
import re

from .text import read_text


def read_json(path):
    """A qt_attribution.json's records; several of Qt's are not strict JSON (line breaks inside
    strings), and a file holds one record or a list of them."""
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


def records_in(tree):
    """Every record of every qt_attribution.json under 'tree', in the order of their paths."""
    records = []
    for path in sorted(glob.glob(os.path.join(tree, "**", "qt_attribution.json"), recursive=True)):
        folder = os.path.relpath(os.path.dirname(path), tree)
        records += [Record(folder, fields) for fields in read_json(path)]
    return records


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
