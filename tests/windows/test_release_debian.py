# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Debian's machine-readable copyright files as the release tool reads them
(packaging/windows/release/debian.py): the licences of a package's files, and their names in
SPDX's words."""

import pytest

from release.debian import Copyright, spdx_expression

# REUSE-IgnoreStart: a copyright file of a package of Debian's, not this file's own notice.
COPYRIGHT = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: mingw-w64
License: header-paragraph-is-no-files-paragraph

Files: *
Copyright: 2009-2022 MinGW-w64 developers
License: ZPL-2.1

Files: mingw-w64-crt/gdtoa/*
 mingw-w64-crt/math/*
Copyright: 1998 Lucent Technologies
License: Lucent

Files: mingw-w64-crt/misc/getopt.c
Copyright: 2002 Todd C. Miller
License: BSD-2-clause-NetBSD and ISC

Files: mingw-w64-headers/crt/profile.h
 mingw-w64-crt/stdio/strtok_r.c
Copyright: 1998 The Regents of the University of California
License: BSD-3-clause

Files: mingw-w64-libraries/winpthreads/*
Copyright: 2011 mingw-w64 project
License: expat

Files: mingw-w64-libraries/winpthreads/tests/*
Copyright: 2011 others
License: GPL-2+

Files: mingw-w64-crt/math/extra.c
Copyright: 2003 someone
License: Lucent

Files: debian/*
Copyright: 2010 Debian's packagers
License: GPL-3+

License: ZPL-2.1
 The text of the Zope Public License,
 .
 in full.
"""
TRANSLATIONS = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2017-2021 The Qt Company Ltd.
License: GPL-3 with Qt-1.0 exception

Files: debian/*
Copyright: 2021 A packager
License: LGPL-2.1

License: GPL-3 with Qt-1.0 exception
 The text.
"""
# REUSE-IgnoreEnd


@pytest.mark.parametrize("prefixes, excluded, licences", [
    (["*", "mingw-w64-crt/"], [], ["ZPL-2.1", "Lucent", "BSD-2-clause-NetBSD and ISC", "BSD-3-clause"]),
    (["mingw-w64-libraries/winpthreads/"], ["tests"], ["expat"]),
    (["mingw-w64-libraries/winpthreads/"], [], ["expat", "GPL-2+"]),
    (["nothing/"], [], []),
])
def test_the_licences_of_the_files_under_a_folder(prefixes, excluded, licences):
    assert Copyright(COPYRIGHT).licences_under(prefixes, excluded) == licences


@pytest.mark.parametrize("text, licences", [
    pytest.param(COPYRIGHT, ["ZPL-2.1", "Lucent", "BSD-2-clause-NetBSD and ISC", "BSD-3-clause", "expat", "GPL-2+"],
                 id="MinGW-w64's"),
    pytest.param(TRANSLATIONS, ["GPL-3 with Qt-1.0 exception"], id="Qt's translations'"),
])
def test_the_licences_of_the_upstream_files_leave_out_the_packagings(text, licences):
    assert Copyright(text).upstream_licences() == licences


KNOWN = ["BSD-3-Clause", "GPL-3.0-only", "LGPL-3.0-only", "MIT", "Qt-GPL-exception-1.0", "Zlib"]


@pytest.mark.parametrize("licence, spdx", [
    ("GPL-3 with Qt-1.0 exception", "GPL-3.0-only WITH Qt-GPL-exception-1.0"),
    ("GPL-3", "GPL-3.0-only"),
    ("GPL-2+", "GPL-2.0-or-later"),
    ("LGPL-2.1+", "LGPL-2.1-or-later"),
    ("lgpl-3", "LGPL-3.0-only"),
    ("BSD-3-clause", "BSD-3-Clause"),
    ("zlib", "Zlib"),
    ("expat", None),
    ("GPL-3+ with OpenSSL exception", None),
    ("GPL-2+ or MIT", None),
])
def test_a_licence_in_spdxs_words(licence, spdx):
    assert spdx_expression(licence, KNOWN) == spdx
