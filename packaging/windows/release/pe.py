# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""A Windows program's file (PE, PE32+), read with Debian's pefile: its machine and optional
header, its subsystem, the functions it imports from each DLL and its resources, and the images of
an icon among them. The release check (exe.py) reads these, never a tool's printed listing, whose
layout changes from one binutils to the next."""

import struct

from . import ReleaseError

try:
    import pefile
except ImportError:
    pefile = None

# Resource types (winuser.h).
RT_ICON = 3
RT_RCDATA = 10
RT_GROUP_ICON = 14
RT_MANIFEST = 24

# The machines and optional header magics (winnt.h), with the names the check gives them.
MACHINES = {0x014C: "i386", 0x8664: "x86-64"}
MAGICS = {0x010B: "PE32", 0x020B: "PE32+"}
SUBSYSTEMS = {1: "native", 2: "Windows GUI", 3: "Windows console"}

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# A bitmap's header begins with its own size: BITMAPINFOHEADER, V2, V3, V4, V5.
BITMAP_HEADER_SIZES = (40, 52, 56, 108, 124)
# The channels of a PNG image by its colour type: grey, RGB, palette, grey and alpha, RGBA.
PNG_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def require_pefile():
    if pefile is None:
        raise ReleaseError("Python's pefile is missing (Debian package python3-pefile)")


class Program:
    """What the release check reads of a .exe. imports: {DLL name in lower case: [function]}, a
    function imported by ordinal as '#N'; resources: {(type, name):
    bytes}, a name being a number or a string, the data that of the resource's first language."""

    def __init__(self, path):
        require_pefile()
        try:
            with pefile.PE(path, fast_load=True) as pe:
                self._read(pe)
        except (pefile.PEFormatError, OSError) as error:
            # pefile's errors keep their message in 'value'.
            raise ReleaseError("%s is not a Windows executable: %s" % (path, getattr(error, "value", error))) from None

    def _read(self, pe):
        pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[name] for name in (
            "IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_RESOURCE")])
        self.machine = pe.FILE_HEADER.Machine
        self.magic = pe.OPTIONAL_HEADER.Magic
        self.subsystem = pe.OPTIONAL_HEADER.Subsystem
        self.imports = {}
        for dll in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
            functions = self.imports.setdefault(dll.dll.decode("ascii", "replace").lower(), [])
            functions += [imported.name.decode("ascii", "replace") if imported.name else "#%d" % imported.ordinal
                          for imported in dll.imports]
        self.resources = {}
        for kind in getattr(getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None), "entries", []):
            for named in entries_under(kind):
                languages = entries_under(named)
                if languages:
                    data = languages[0].data.struct
                    self.resources[(resource_key(kind), resource_key(named))] = pe.get_data(
                        data.OffsetToData, data.Size)

    def kind(self):
        return kind_name(self.machine, self.magic)


def kind_name(machine, magic):
    """'PE32+ (x86-64)', 'PE32 (i386)': the optional header's format and the machine."""
    return "%s (%s)" % (MAGICS.get(magic, "magic 0x%04x" % magic), MACHINES.get(machine, "machine 0x%04x" % machine))


def entries_under(entry):
    """The entries of the resource tree below one; none where pefile found that level damaged."""
    return getattr(getattr(entry, "directory", None), "entries", None) or []


def resource_key(entry):
    return str(entry.name) if entry.name is not None else entry.id


def icon_images(resources, name):
    """[(width, height, bits per pixel)] of the images of the icon group NAME, smallest first, as
    the images themselves say (a BMP's header, a PNG's IHDR chunk), each found by the id its group
    entry gives."""
    group = resources.get((RT_GROUP_ICON, name))
    if group is None:
        raise ReleaseError("no icon %s (RT_GROUP_ICON) among the resources" % name)
    if len(group) < 6:
        raise ReleaseError("the icon group %s is %d bytes, too short for its header" % (name, len(group)))
    _, kind, count = struct.unpack_from("<HHH", group)
    if kind != 1 or len(group) < 6 + 14 * count:
        raise ReleaseError("the icon group %s is not an icon directory of %d entries" % (name, count))
    images = []
    for index in range(count):
        image_id = struct.unpack_from("<H", group, 6 + 14 * index + 12)[0]
        image = resources.get((RT_ICON, image_id))
        if image is None:
            raise ReleaseError("the icon %s names image %d, which is not among the resources (RT_ICON)"
                               % (name, image_id))
        images.append(image_size(image, image_id))
    return sorted(images)


def image_size(image, image_id):
    """(width, height, bits per pixel) of one RT_ICON image: a PNG file, or a BMP's
    BITMAPINFOHEADER whose height counts the colour and the mask bitmaps, one above the other."""
    if image.startswith(PNG_SIGNATURE) and len(image) >= 26 and image[12:16] == b"IHDR":
        width, height, depth, colour = struct.unpack_from(">IIBB", image, 16)
        if colour in PNG_CHANNELS:
            return width, height, depth * PNG_CHANNELS[colour]
    elif len(image) >= 16 and struct.unpack_from("<I", image)[0] in BITMAP_HEADER_SIZES:
        width, height, _, bits = struct.unpack_from("<iiHH", image, 4)
        return width, height // 2, bits
    raise ReleaseError("icon image %d is neither a PNG image nor a bitmap" % image_id)
