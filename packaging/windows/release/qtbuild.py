# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What is recorded when the static Qt is built (packaging/windows/build-qt.sh), for the notices of
every program later linked with it: the licence files the attribution records name, and for every
object file that goes into one of Qt's static libraries or object libraries, the files of Qt's
source it was compiled from (objects.jsonl).

Which object belongs to which target comes from CMake's file-based API (the codemodel that CMake
writes into <build>/.cmake/api/v1/reply/ when a query asks for it before configuring, see
write_query). The file API names the targets, their kinds, their archives and the object files of
object libraries; it does not name the object files that go into an archive, which headers each
object was compiled with, or which inputs a custom command turned into a generated source (rcc's
resources). Those come from ninja's own tools, whose output is a stable interface, instead of
from reading build.ninja, whose rule names are CMake's internals: 'ninja -t query' (the inputs of
the step that makes a file) and 'ninja -t deps' (the headers each object was compiled with).
"""

import functools
import glob
import json
import os
import re
import subprocess

from . import ReleaseError
from .records import licence_texts_of, records_in

QUERY_CLIENT = "client-lunar-calendar"

# The tag of Qt's source files that says their licence, and the words that begin their copyright
# lines, spelt in two parts so that REUSE does not take this file's regular expressions below for
# its own licence and copyright.
LICENCE_TAG = "SPDX-" + "License-Identifier"
COPYRIGHT_WORDS = "Copy" + r"right \(C\)"


def licence_files(tree):
    """The licence files that the tree's attribution records name, relative to the tree."""
    found = []
    for record in records_in(tree):
        found += licence_texts_of(record, tree)
    return found


@functools.lru_cache(maxsize=None)
def header_notices(path):
    """The SPDX licence expressions and the copyright lines at the head of one of Qt's own files."""
    licences, copyrights = [], []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for _, line in zip(range(30), f):
                match = re.search(LICENCE_TAG + r":\s*(.+?)\s*(\*/)?$", line)
                if match:
                    licences.append(match.group(1))
                match = re.search("(" + COPYRIGHT_WORDS + r".*?)\s*(\*/)?$", line)
                if match:
                    copyrights.append(match.group(1))
    except OSError:
        pass
    return licences, copyrights


# --- CMake's file API ------------------------------------------------------------------------------


def write_query(build):
    """Asks CMake, before it configures 'build', to describe its targets there (the codemodel)."""
    folder = os.path.join(build, ".cmake", "api", "v1", "query", QUERY_CLIENT)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "query.json"), "w", encoding="utf-8") as f:
        json.dump({"requests": [{"kind": "codemodel", "version": 2}]}, f)
        f.write("\n")


class Target:
    """A target of the codemodel, its paths absolute."""

    def __init__(self, fields, source_root, build_root):
        self.name = fields["name"]
        self.type = fields["type"]
        self.name_on_disk = fields.get("nameOnDisk", "")
        self.build_root = build_root
        self.artifacts = [os.path.normpath(os.path.join(build_root, a["path"])) for a in fields.get("artifacts", [])]
        self.source_dir = os.path.normpath(os.path.join(source_root, fields["paths"]["source"]))
        self.build_dir = os.path.normpath(os.path.join(build_root, fields["paths"]["build"]))
        # The sources it compiles.
        self.compiled = [os.path.normpath(os.path.join(source_root, s["path"]))
                         for s in fields.get("sources", []) if "compileGroupIndex" in s]

    def object_name(self, obj):
        """An object library's object file by its path under the target's object folder, which is
        how CMake installs it (<prefix>/lib/objects-<config>/<target>/<name>): the path of its
        source under the target's build or source folder, with the object suffix."""
        suffix = obj.rsplit(".", 1)[-1]
        for source in self.compiled:
            for folder in (self.build_dir, self.source_dir):
                rel = os.path.relpath(source, folder)
                if not rel.startswith(".." + os.sep) and obj.endswith(os.sep + rel + "." + suffix):
                    return rel + "." + suffix
        raise ReleaseError("the object file %s of %s comes from none of the target's sources (%s)"
                           % (obj, self.name, ", ".join(self.compiled) or "none"))


def codemodel_targets(build):
    """The targets of the codemodel CMake wrote into the build tree (one configuration)."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes:
        raise ReleaseError("CMake wrote no file API reply into %s: the query (release query --build) must be there "
                           "before CMake configures the build" % build)
    with open(indexes[-1], encoding="utf-8") as f:
        index = json.load(f)
    files = [o["jsonFile"] for o in index["objects"] if o["kind"] == "codemodel" and o["version"]["major"] == 2]
    if not files:
        raise ReleaseError("the file API reply in %s holds no codemodel (version 2)" % reply)
    with open(os.path.join(reply, files[0]), encoding="utf-8") as f:
        codemodel = json.load(f)
    configurations = codemodel["configurations"]
    if len(configurations) != 1:
        raise ReleaseError("the build %s has %d configurations; the objects are read from a build of one"
                           % (build, len(configurations)))
    # Real paths, as the caller's: ninja's paths are compared with them.
    source_root, build_root = (os.path.realpath(codemodel["paths"][p]) for p in ("source", "build"))
    targets = []
    for entry in configurations[0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
            targets.append(Target(json.load(f), source_root, build_root))
    return targets


# --- ninja's tools ---------------------------------------------------------------------------------


def ninja(build, *args):
    done = subprocess.run(["ninja", "-C", build, "-t", *args], capture_output=True, text=True,
                          errors="surrogateescape")
    if done.returncode != 0:
        raise ReleaseError("ninja -t %s in %s failed: %s" % (args[0], build, done.stderr.strip()))
    return done.stdout


def ninja_deps(build):
    """{object file: the files it was compiled from, as ninja recorded them}, in ninja's order,
    paths absolute."""
    found, obj = {}, None
    for line in ninja(build, "deps").splitlines():
        if line.startswith(" "):
            if obj is not None:
                found[obj].append(os.path.normpath(os.path.join(build, line.strip())))
        elif line.strip():
            obj = os.path.normpath(os.path.join(build, line.split(": #deps")[0]))
            found[obj] = []
        else:
            obj = None
    return found


def ninja_outputs(build):
    """Every file a build step of the build makes ('ninja -t targets all': 'path: rule'), absolute."""
    return {os.path.normpath(os.path.join(build, line.rsplit(": ", 1)[0]))
            for line in ninja(build, "targets", "all").splitlines() if ": " in line}


def ninja_inputs(build, paths):
    """{path: the explicit inputs of the build step that makes it, absolute}; a path no step makes
    (a source, a header written at configure time) has none. 'ninja -t query' knows only the
    paths of the build's steps, and marks implicit inputs with '| ' and order-only ones with '|| '."""
    found = {}
    paths = sorted(set(paths) & ninja_outputs(build))
    for start in range(0, len(paths), 500):  # within the command line's limits
        path, section = None, None
        for line in ninja(build, "query", *[os.path.relpath(p, build) for p in paths[start:start + 500]]).splitlines():
            if not line.startswith(" "):
                path, section = os.path.normpath(os.path.join(build, line.rstrip(":"))), None
                found[path] = []
            elif line.startswith("  input:"):
                section = "input"
            elif line.startswith("  outputs:"):
                section = "outputs"
            elif section == "input" and not line.strip().startswith("|"):
                found[path].append(os.path.normpath(os.path.join(build, line.strip())))
    return found


# --- the object files ------------------------------------------------------------------------------


def object_rows(source, build):
    """For every object file of the build that goes into a static library or is an object
    library's: {container, member, module, sources, licences, copyrights}, as objects.jsonl holds
    them. 'sources' are the files of Qt's source in it that an attribution record covers;
    'licences' and 'copyrights' are those at the head of the others."""
    tree = os.path.realpath(source)
    build = os.path.realpath(build)
    records = records_in(tree)
    targets = codemodel_targets(build)

    libraries = {t.name: t for t in targets if t.type == "STATIC_LIBRARY"}
    placed = {}  # object file -> (container, member, target)
    archives = ninja_inputs(build, [t.artifacts[0] for t in libraries.values()])
    for target in libraries.values():
        for obj in archives.get(target.artifacts[0], []):
            placed[obj] = (target.name_on_disk, os.path.basename(obj), target.name)
    for target in targets:
        if target.type == "OBJECT_LIBRARY":
            for obj in target.artifacts:
                placed[obj] = ("objects/" + target.name, target.object_name(obj), target.name)

    def module(target):
        """The library a target's objects end up in, by its file's name (libQt6Gui.a: Gui,
        libqwindows.a: qwindows); an object library's (Gui_resources_1,
        QWindowsIntegrationPlugin_init) is that of the library whose name begins its own."""
        owners = [t for t in libraries if target == t or target.startswith(t + "_")]
        if not owners:
            return target
        return re.sub(r"^lib(Qt6)?|\.a$", "", libraries[max(owners, key=len)].name_on_disk)

    def in_tree(path):
        return os.path.relpath(path, tree) if path.startswith(tree + os.sep) else None

    deps = {obj: paths for obj, paths in ninja_deps(build).items() if obj in placed}
    # Generated sources and headers (rcc's resources, for one): the files they were made from.
    generated = ninja_inputs(build, {p for paths in deps.values() for p in paths
                                     if in_tree(p) is None and p.startswith(build + os.sep)})
    rows = []
    for obj, paths in deps.items():
        files = []
        for path in paths:
            rel = in_tree(path)
            files += [rel] if rel is not None else [r for r in map(in_tree, generated.get(path, [])) if r is not None]
        attributed = sorted({f for f in files if any(r.covers(f) for r in records)})
        licences, copyrights = set(), set()
        for f in set(files) - set(attributed):
            found_licences, found_copyrights = header_notices(os.path.join(tree, f))
            licences.update(found_licences)
            copyrights.update(found_copyrights)
        container, member, target = placed[obj]
        rows.append({"container": container, "member": member, "module": module(target), "sources": attributed,
                     "licences": sorted(licences), "copyrights": sorted(copyrights)})
    # In the order of their archives and names, not of ninja's log, whose order is that in which
    # the build finished them: objects.jsonl is then the same from every build of the same sources.
    return sorted(rows, key=lambda row: (row["container"], row["member"]))
