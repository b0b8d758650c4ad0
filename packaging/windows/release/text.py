# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Reading and laying out plain text, shared by the notices and the sources text."""

import re


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def normalised(text):
    """The words of a text, one space between each: two copies of a licence compare equal however
    they are wrapped or which line ends they have."""
    return " ".join(text.split())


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
