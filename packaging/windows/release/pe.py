# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""A Windows program's file (PE, PE32+), read with Debian's pefile: its machine and optional
header, its subsystem, the functions it imports from each DLL and its resources; the images of an
icon among them or in an icon file (.ico), and the version information among them. The release
check (exe.py) and the test of the Windows resources read these, never a tool's printed listing,
whose layout changes from one binutils to the next."""

import collections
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
RT_VERSION = 16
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
# The fixed part of version information (VS_FIXEDFILEINFO) begins with it.
FIXED_SIGNATURE = 0xFEEF04BD

# Version information: FILEVERSION and PRODUCTVERSION of its fixed part, four numbers each, and the
# strings of its string tables, {name: value}.
Version = collections.namedtuple("Version", "file product strings")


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


def version_information(resources, name):
    """The Version of the version resource NAME (RT_VERSION). Not pefile's reading of it, which can
    miss a string table after the first and notes what it could not read only as a warning."""
    data = resources.get((RT_VERSION, name))
    if data is None:
        raise ReleaseError("no version information %s (RT_VERSION) among the resources" % name)
    blocks = version_blocks(data, 0, len(data))
    key, fixed, children = blocks[0] if blocks else ("", b"", [])
    if key != "VS_VERSION_INFO" or len(fixed) < 52 or struct.unpack_from("<I", fixed)[0] != FIXED_SIGNATURE:
        raise ReleaseError("the version information %s has no fixed part (VS_FIXEDFILEINFO)" % name)
    file_most, file_least, product_most, product_least = struct.unpack_from("<4I", fixed, 8)
    strings = {}
    for key, _, tables in children:
        if key == "StringFileInfo":
            strings.update((entry, value) for _, _, entries in tables for entry, value, _ in entries)
    return Version(four_numbers(file_most, file_least), four_numbers(product_most, product_least), strings)


def version_blocks(data, start, end):
    """[(key, value, [block below])] of the blocks of version information from START to END. A
    block is its length, its value's length (in characters for text), its type (1: text), its key
    in UTF-16 ending in a zero, then its value and the blocks below it, each from a 32-bit
    boundary. A text value is a str without its ending zero, any other value bytes."""
    blocks = []
    while start + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, start)
        block_end = start + length
        key_end = start + 6
        while key_end + 2 <= block_end and data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        if length < 6 or block_end > end or key_end + 2 > block_end:
            raise ReleaseError("the version information is damaged at byte %d" % start)
        value_start = align4(key_end + 2)
        value_end = value_start + value_length * (2 if kind == 1 else 1)
        value = data[value_start:value_end]
        if kind == 1:
            value = value.decode("utf-16-le", "replace").split("\0")[0]
        below = version_blocks(data, align4(value_end), block_end)
        blocks.append((data[start + 6:key_end].decode("utf-16-le", "replace"), value, below))
        start = align4(block_end)
    return blocks


def align4(offset):
    return (offset + 3) & ~3


def four_numbers(most, least):
    """(1, 0, 3, 0) of the two 32-bit words of a fixed version, each holding two numbers."""
    return most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF


def icon_images(resources, name):
    """[(width, height, bits per pixel)] of the images of the icon group NAME, smallest first, as
    the images themselves say (a BMP's header, a PNG's IHDR chunk), each found by the id its group
    entry gives."""
    group = resources.get((RT_GROUP_ICON, name))
    if group is None:
        raise ReleaseError("no icon %s (RT_GROUP_ICON) among the resources" % name)
    images = []
    # A group's entry (GRPICONDIRENTRY) ends with the id of its image.
    for (image_id,) in icon_directory(group, "the icon group %s" % name, 14, "<12xH"):
        image = resources.get((RT_ICON, image_id))
        if image is None:
            raise ReleaseError("the icon %s names image %d, which is not among the resources (RT_ICON)"
                               % (name, image_id))
        images.append(image_size(image, "icon image %d" % image_id))
    return sorted(images)


def icon_file_images(data, name):
    """[(width, height, bits per pixel)] of the images of the icon file (.ico) NAME holding DATA,
    smallest first, as the images themselves say."""
    images = []
    # A file's entry (ICONDIRENTRY) ends with its image's size and place in the file.
    for number, (size, offset) in enumerate(icon_directory(data, "the icon file %s" % name, 16, "<8xII"), 1):
        if offset + size > len(data):
            raise ReleaseError("the icon file %s puts image %d at bytes %d to %d, past its end (%d bytes)"
                               % (name, number, offset, offset + size, len(data)))
        images.append(image_size(data[offset:offset + size], "image %d of the icon file %s" % (number, name)))
    return sorted(images)


def icon_directory(data, what, entry_size, entry_layout):
    """The entries of an icon directory, a group's or a file's: a header (reserved, type 1 for
    icons, count), then COUNT entries of ENTRY_SIZE bytes, each unpacked by ENTRY_LAYOUT."""
    if len(data) < 6:
        raise ReleaseError("%s is %d bytes, too short for its header" % (what, len(data)))
    _, kind, count = struct.unpack_from("<HHH", data)
    if kind != 1 or len(data) < 6 + entry_size * count:
        raise ReleaseError("%s is not an icon directory of %d entries" % (what, count))
    return [struct.unpack_from(entry_layout, data, 6 + entry_size * index) for index in range(count)]


def image_size(image, what):
    """(width, height, bits per pixel) of one icon image: a PNG file, or a BMP's
    BITMAPINFOHEADER whose height counts the colour and the mask bitmaps, one above the other."""
    if image.startswith(PNG_SIGNATURE) and len(image) >= 26 and image[12:16] == b"IHDR":
        width, height, depth, colour = struct.unpack_from(">IIBB", image, 16)
        if colour in PNG_CHANNELS:
            return width, height, depth * PNG_CHANNELS[colour]
    elif len(image) >= 16 and struct.unpack_from("<I", image)[0] in BITMAP_HEADER_SIZES:
        width, height, _, bits = struct.unpack_from("<iiHH", image, 4)
        return width, height // 2, bits
    raise ReleaseError("%s is neither a PNG image nor a bitmap" % what)
