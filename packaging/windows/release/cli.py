# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The command line of the release tool: packaging/windows/build-qt.sh, build.sh and check-exe.sh
call it as /usr/bin/python3 packaging/windows/release COMMAND ...

At the static Qt's build (build-qt.sh):
    query --build BUILD-TREE
        before CMake configures the build: asks it for the file API's codemodel, which 'objects' reads
    licence-files --source TREE
        the licence files that the tree's attribution records name
    objects --source TREE --build BUILD-TREE > objects.jsonl
        for each object file of the build's static and object libraries: its archive, its module,
        the files of it that fall under an attribution record, and the licences and copyright lines
        of Qt's own files in it
    build-paths --prefix PREFIX FOLDER...
        fails, naming each file, when a file of the installed Qt names one of the folders (the
        machine's own: cache, source, build tree, checkout)

At the program's build (build.sh, check-exe.sh):
    notices --qt PREFIX --map LINK-MAP --translation QM --program-licence FILE --version V --arch A
        THIRD-PARTY-NOTICES.txt: every component, its version, licence and copyright lines, and
        every licence text
    check --qt PREFIX --map LINK-MAP --translation QM --program-licence FILE --notices FILE
        fails, naming it, when a component linked into the program has no notice in FILE or a
        licence text it needs is missing from it
    sources --qt PREFIX --map LINK-MAP --translation QM --version V --arch A [--commit C]
        SOURCES.txt: where the exact sources are, and how to rebuild and relink the program
    archive --epoch SECONDS --out ZIP NAME=FILE...
        a zip that is the same, byte for byte, whenever it is made of the same files
    msi --wxs SOURCE --zip ZIP --version V --arch A --site HOST --icon ICO --epoch SECONDS --out MSI
        the Windows Installer package of exactly the zip's files, the same, byte for byte,
        whenever it is made of the same files
    check-msi --msi MSI --zip ZIP --version V --arch A --site HOST --facts calendar_facts.py
        fails, naming it, when the package's names, version, upgrade code, language, architecture,
        per-user installation, shortcut or files are not what the facts and the zip say
"""

import argparse
import json
import sys

from . import ReleaseError, archive, buildpaths, msi, notices, qtbuild, sources


def cmd_query(args):
    qtbuild.write_query(args.build)


def cmd_licence_files(args):
    for path in qtbuild.licence_files(args.source):
        print(path)


def cmd_objects(args):
    for row in qtbuild.object_rows(args.source, args.build):
        print(json.dumps(row, ensure_ascii=False))


def cmd_build_paths(args):
    hits = buildpaths.found(args.prefix, args.folders)
    for path, folder in hits:
        print("FAIL: %s names the build machine's folder %s" % (path, folder))
    if not hits:
        print("ok: no file of %s names the folders it was built in" % args.prefix)
    return 1 if hits else 0


def cmd_notices(args):
    release = notices.Release(args.qt, args.map, args.translation, args.program_licence, args.version)
    sys.stdout.write(notices.notices(release, args.arch))


def cmd_check(args):
    release = notices.Release(args.qt, args.map, args.translation, args.program_licence)
    failures = notices.check(release, args.notices)
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("ok: every component linked into the program has its notice and licence texts (%d components)"
              % len(release.linked))
    return 1 if failures else 0


def cmd_sources(args):
    release = notices.Release(args.qt, args.map, args.translation, version=args.version)
    sys.stdout.write(sources.sources(release, args.arch, args.commit, sources.system_name()))


def cmd_archive(args):
    entries = {}
    for entry in args.entries:
        name, _, path = entry.partition("=")
        if not path or name in entries:
            raise ReleaseError("each entry of the archive is NAME=FILE, each name once: %s" % entry)
        entries[name] = path
    archive.write_zip(args.out, args.epoch, entries)


def cmd_msi(args):
    msi.build(args.wxs, args.zip, args.version, args.arch, args.site, args.icon, args.epoch, args.out)


def cmd_check_msi(args):
    failures = 0
    for passed, what in msi.check(args.msi, args.zip, args.version, args.arch, args.site,
                                  msi.load_facts(args.facts)):
        print(("ok: " if passed else "FAIL: ") + what)
        failures += not passed
    return 1 if failures else 0


def main(argv=None):
    parser = argparse.ArgumentParser(prog="release", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("query")
    p.add_argument("--build", required=True)
    p.set_defaults(run=cmd_query)
    p = sub.add_parser("licence-files")
    p.add_argument("--source", required=True)
    p.set_defaults(run=cmd_licence_files)
    p = sub.add_parser("objects")
    p.add_argument("--source", required=True)
    p.add_argument("--build", required=True)
    p.set_defaults(run=cmd_objects)
    p = sub.add_parser("build-paths")
    p.add_argument("--prefix", required=True)
    p.add_argument("folders", nargs="+", metavar="FOLDER")
    p.set_defaults(run=cmd_build_paths)
    for name, run in (("notices", cmd_notices), ("check", cmd_check), ("sources", cmd_sources)):
        p = sub.add_parser(name)
        p.add_argument("--qt", required=True, help="the static Qt's prefix")
        p.add_argument("--map", required=True, help="the program's link map")
        p.add_argument("--translation", help="Qt's translation built into the program")
        if name != "sources":
            p.add_argument("--program-licence", required=True, help="the program's LICENSE")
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
    p = sub.add_parser("msi")
    for option in ("--wxs", "--zip", "--version", "--arch", "--site", "--icon", "--out"):
        p.add_argument(option, required=True)
    p.add_argument("--epoch", type=int, required=True)
    p.set_defaults(run=cmd_msi)
    p = sub.add_parser("check-msi")
    for option in ("--msi", "--zip", "--version", "--arch", "--site", "--facts"):
        p.add_argument(option, required=True)
    p.set_defaults(run=cmd_check_msi)
    args = parser.parse_args(argv)
    try:
        return args.run(args) or 0
    except ReleaseError as error:
        print("release %s: %s" % (args.command, error), file=sys.stderr)
        return 1
