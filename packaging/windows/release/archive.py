# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The zip that goes out: the same, byte for byte, whenever it is made of the same files."""

import os
import time
import zipfile


def write_zip(out, epoch, entries):
    """entries: {name in the zip: file}. Names in order, every entry's time the given one (in UTC,
    as a zip has no time zone), modes fixed, no extra fields; text files with Windows' line ends.
    Written beside 'out' and renamed, so no half-written zip is ever there."""
    stamp = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(out + ".partial", "w") as archive:
        for name, path in sorted(entries.items()):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3
            info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                data = f.read()
            if name.endswith(".txt"):
                data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            archive.writestr(info, data, compresslevel=9)
    os.replace(out + ".partial", out)
