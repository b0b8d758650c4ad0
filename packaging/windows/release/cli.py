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
    check-exe --arch A --manifest FILE --translation QM [--archive ZIP --map LINK-MAP --qt PREFIX] EXE
        the release check of the program, read from the file itself, and of the archive that goes
        out with it: prints ok or FAIL for each thing checked, fails when one failed
    notices --qt PREFIX --map LINK-MAP --translation QM --program-licence FILE --version V --arch A
        THIRD-PARTY-NOTICES.txt: every component, its version, licence and copyright lines, and
        every licence text
    check --qt PREFIX --map LINK-MAP --translation QM --program-licence FILE --notices FILE
        fails, naming it, when a component linked into the program has no notice in FILE or a
        licence text it needs is missing from it
    sources --qt PREFIX --map LINK-MAP --translation QM --version V --arch A [--commit C]
        SOURCES.txt: where the exact sources are, and how to rebuild and relink the program
    sbom --qt PREFIX --map LINK-MAP --translation QM --program-licence FILE --version V --arch A
         --site HOST --epoch SECONDS [--commit C] --notices FILE RELEASE-FILE...
        the bill of materials of each release file, RELEASE-FILE.spdx.json beside it (SPDX 2.3, JSON):
        the program and every component of the notices; each is checked first, and none is written
        where one fails
    check-sbom --sbom DOCUMENT --file RELEASE-FILE [--notices FILE]
        fails, naming it, where the document is not valid SPDX 2.3, names a licence SPDX's list has
        not, is not of that very file, or lists other components than the notices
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
import os
import sys

from . import ReleaseError, archive, buildpaths, exe, msi, notices, qtbuild, sbom, sources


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


def cmd_check_exe(args):
    results = exe.check(args.exe, args.arch, args.manifest, args.translation)
    if args.archive:
        results += exe.check_archive(args.archive, args.exe, args.translation, args.map, args.qt)
    failures = 0
    for passed, what in results:
        print(("ok: " if passed else "FAIL: ") + what)
        failures += not passed
    if failures:
        print("%d check(s) of %s failed" % (failures, args.exe))
    return 1 if failures else 0


def cmd_sources(args):
    release = notices.Release(args.qt, args.map, args.translation, version=args.version)
    sys.stdout.write(sources.sources(release, args.arch, args.commit, sources.system_name()))


def cmd_sbom(args):
    release = notices.Release(args.qt, args.map, args.translation, args.program_licence, args.version)
    bill = sbom.Bill(release, args.arch, args.site, args.epoch, args.commit)
    with open(args.notices, encoding="utf-8") as f:
        notices_text = f.read()
    documents = [(path, bill.document(path)) for path in args.files]
    failed = 0
    for path, document in documents:
        for failure in sbom.check(document, path, notices_text, bill.licences):
            print("FAIL: %s.spdx.json: %s" % (os.path.basename(path), failure))
            failed = 1
    if failed:
        return 1
    for path, document in documents:
        sbom.write(path + ".spdx.json", document)
        print("ok: %s.spdx.json: SPDX 2.3, %d packages, every component of the notices, %s's SHA-256"
              % (os.path.basename(path), len(document["packages"]), os.path.basename(path)))
    return 0


def cmd_check_sbom(args):
    with open(args.sbom, encoding="utf-8") as f:
        document = json.load(f)
    notices_text = None
    if args.notices:
        with open(args.notices, encoding="utf-8") as f:
            notices_text = f.read()
    failures = sbom.check(document, args.file, notices_text)
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("ok: %s is SPDX 2.3 of %s (%d packages)" % (args.sbom, args.file, len(document["packages"])))
    return 1 if failures else 0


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
    p = sub.add_parser("check-exe")
    p.add_argument("--arch", required=True, choices=sorted(exe.KINDS))
    p.add_argument("--manifest", required=True, help="the application manifest the build generated")
    p.add_argument("--translation", required=True, help="Qt's translation built into the program")
    p.add_argument("--archive", help="the zip made of the program")
    p.add_argument("--map", help="the program's link map (with --archive)")
    p.add_argument("--qt", help="the static Qt's prefix (with --archive)")
    p.add_argument("exe")
    p.set_defaults(run=cmd_check_exe)
    p = sub.add_parser("sbom")
    for option in ("--qt", "--map", "--translation", "--program-licence", "--version", "--arch", "--site",
                   "--notices"):
        p.add_argument(option, required=True)
    p.add_argument("--epoch", type=int, required=True)
    p.add_argument("--commit", default="")
    p.add_argument("files", nargs="+", metavar="RELEASE-FILE")
    p.set_defaults(run=cmd_sbom)
    p = sub.add_parser("check-sbom")
    p.add_argument("--sbom", required=True)
    p.add_argument("--file", required=True)
    p.add_argument("--notices")
    p.set_defaults(run=cmd_check_sbom)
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
