#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Builds the release files twice, each from a clone of the checkout's commit as a release is built,
# and requires the two builds to give the same files, byte for byte: the Debian package, or the
# Windows program, its archive, its installer and everything else packaging/windows/build.sh puts
# out for a release (with the static Qt for Windows that is cached on this machine). The two builds
# differ as two builders' would: in the folder (name and depth), umask, time zone, locale and
# clock: the second clones and builds under faketime 75 hours ahead, so a time stamp of any
# resolution, a day's included, would differ.
#
#   bash tests/reproducible.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR deb|windows-x86_64|windows-i686
#
# SOURCE_DIR must be a git checkout; BUILD_DIR is not used. What is built is the checkout's commit
# (HEAD), so SOURCE_DATE_EPOCH and the commit that the archive's SOURCES.txt names are the
# commit's. Where the checkout has changes that are not committed (new files too, but none that git
# ignores), they are built as a commit of their own on top of HEAD, made for this test alone: the
# checkout's files, index and branches stay as they are, and the script says so. What is compared is
# then what a release of the checkout, once committed, would ship.
#
# Every file that a build leaves in its output folder is compared, but for the work folders and
# logs named in WORK below: a file added to the release is compared without a change here. Where
# two files differ it reports, for each, where they first differ (the offset and the two bytes) and
# how many bytes differ, and diffoscope's report where diffoscope is installed.
# Exits 1 if the files differ or a build failed, 77 (skipped) when a tool, the git checkout or, for
# Windows, the cached static Qt is missing.
set -uo pipefail

if (($# != 4)); then
    echo "usage: $0 SOURCE_DIR BUILD_DIR SCRATCH_DIR deb|windows-x86_64|windows-i686" >&2
    exit 2
fi
src=$1 scratch=$3 kind=$4
case $kind in
    deb)
        tools=(faketime dpkg-deb dpkg-buildflags dpkg-shlibdeps git)
        build_command=(bash packaging/build-deb.sh)
        ;;
    windows-x86_64|windows-i686)
        arch=${kind#windows-}
        tools=(faketime git "$arch-w64-mingw32-g++-posix")
        build_command=(bash packaging/windows/build.sh --arch "$arch" --cached-qt-only --out)
        ;;
    *) echo "unknown kind: $kind" >&2; exit 2 ;;
esac
# What build.sh keeps in its output folder for itself: the CMake build tree, the archive's staging
# folder and the logs. build-deb.sh leaves only the .deb there.
WORK=(cmake archive '*.log')
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
if ! commit=$(git -C "$src" rev-parse --verify --quiet HEAD); then
    echo "SKIP: $src is not a git checkout with a commit; a release is built from a commit"
    exit 77
fi
if [[ $kind == windows-* ]] && ! bash "$src/packaging/windows/build-qt.sh" --arch "$arch" --cached-only >/dev/null 2>&1; then
    echo "SKIP: no static Qt for Windows ($arch) is cached on this machine (packaging/windows/build.sh builds it)"
    exit 77
fi
rm -rf -- "$scratch"
mkdir -p -- "$scratch"
scratch=$(cd -- "$scratch" && pwd)

# The checkout's changes, if any, as a commit that no branch names, made in an index of its own.
if [[ -n $(git -C "$src" status --porcelain --untracked-files=normal) ]]; then
    index=$scratch/index
    cp -- "$(git -C "$src" rev-parse --path-format=absolute --git-path index)" "$index" 2>/dev/null
    if ! tree=$(GIT_INDEX_FILE=$index git -C "$src" add --all && GIT_INDEX_FILE=$index git -C "$src" write-tree) ||
        ! commit=$(GIT_AUTHOR_NAME=reproducible.sh GIT_AUTHOR_EMAIL=reproducible.sh@localhost \
                   GIT_COMMITTER_NAME=reproducible.sh GIT_COMMITTER_EMAIL=reproducible.sh@localhost \
                   git -C "$src" commit-tree "$tree" -p HEAD -m "The checkout's changes, not committed"); then
        echo "FAIL: the checkout's uncommitted changes could not be made into a commit for the builds"
        exit 1
    fi
    echo "== the checkout has changes that are not committed: building them as commit $commit on top of" \
        "$(git -C "$src" rev-parse --short HEAD), made for this test alone"
else
    echo "== building commit $commit"
fi

# build NAME SOURCES OUTPUT UMASK TZ LOCALE [CLOCK]: a clone of the commit in SOURCES, and its
# release files in OUTPUT, under UMASK, TZ and LOCALE, with the clock moved by CLOCK (faketime's
# offset, e.g. +75h). The clone shares the checkout's objects, which holds the commit of
# uncommitted changes too.
build() {
    local name=$1 sources=$2 output=$3 clock=()
    [[ -z ${7:-} ]] || clock=(faketime -f "$7")
    echo "== build $name: $sources, umask $4, TZ=$5, LANG=$6, clock ${7:-as it is}"
    if ! (umask "$4" && mkdir -p -- "$(dirname -- "$sources")" && unset SOURCE_DATE_EPOCH LC_ALL && export TZ="$5" LANG="$6" LANGUAGE="${6%%.*}" &&
              "${clock[@]}" git clone --quiet --shared --no-checkout -- "$src" "$sources" &&
              "${clock[@]}" git -C "$sources" -c advice.detachedHead=false checkout --quiet --detach "$commit" &&
              cd -- "$sources" && "${clock[@]}" "${build_command[@]}" "$output") >"$scratch/$name.log" 2>&1; then
        tail -n 30 "$scratch/$name.log"
        echo "FAIL: build $name failed (its log: $scratch/$name.log)"
        exit 1
    fi
}

# The files of a build's OUTPUT folder to compare, one a line, relative to it.
release_files() {
    local prune=() pattern
    for pattern in "${WORK[@]}"; do prune+=(-name "$pattern" -prune -o); done
    (cd -- "$1" && find . -mindepth 1 "${prune[@]}" -type f -print | sed 's|^\./||' | LC_ALL=C sort)
}

# Where files A and B first differ, for a message: the offset from 0 and the two bytes, and how
# many bytes differ. cmp -l lists each differing byte as "OFFSET-FROM-1 OCTAL OCTAL".
first_difference() {
    local size_a size_b offset a b count
    size_a=$(stat -c %s -- "$1") size_b=$(stat -c %s -- "$2")
    read -r offset a b < <(cmp -l -- "$1" "$2" 2>/dev/null | head -n 1)
    if [[ -z ${offset:-} ]]; then
        local shorter=$((size_a < size_b ? size_a : size_b))
        echo "the same for the first $shorter bytes, then one ends: $size_a and $size_b bytes"
        return
    fi
    count=$(cmp -l -- "$1" "$2" 2>/dev/null | wc -l)
    printf 'first at byte %d (0x%x): 0x%02x in build one, 0x%02x in build two; ' \
        $((offset - 1)) $((offset - 1)) $((8#$a)) $((8#$b))
    if ((size_a == size_b)); then
        echo "$count of its $size_a bytes differ"
    else
        echo "$count of the first $((size_a < size_b ? size_a : size_b)) bytes differ, and the sizes: $size_a and $size_b bytes"
    fi
}

one=$scratch/one/out two=$scratch/two/elsewhere/output-of-another-name
build one "$scratch/one/lunar-calendar" "$one" 0022 UTC C.UTF-8
build two "$scratch/two/a/much/deeper/folder/other-name" "$two" 0077 Asia/Kathmandu ru_RU.UTF-8 +75h

failures=0
mapfile -t files < <(release_files "$one")
mapfile -t others < <(release_files "$two")
if [[ ${files[*]} != "${others[*]}" ]]; then
    echo "FAIL: the two builds put out different files:"
    diff <(printf '%s\n' "${files[@]}") <(printf '%s\n' "${others[@]}") | sed -n 's/^</  only in build one:/p; s/^>/  only in build two:/p'
    failures=$((failures + 1))
fi
((${#files[@]} > 0)) || { echo "FAIL: build one put out no file in $one"; exit 1; }
for file in "${files[@]}"; do
    [[ -f $two/$file ]] || continue
    if cmp -s -- "$one/$file" "$two/$file"; then
        echo "ok: $file is the same in both builds, byte for byte: $(stat -c %s -- "$one/$file") bytes," \
            "sha256 $(sha256sum <"$one/$file" | cut -c1-16)…"
        continue
    fi
    echo "FAIL: $file differs between the two builds, $(first_difference "$one/$file" "$two/$file")"
    failures=$((failures + 1))
    report=$scratch/diffoscope-${file//\//_}.txt
    if command -v diffoscope >/dev/null &&
        { diffoscope --text "$report" --max-report-size 200000 "$one/$file" "$two/$file" >/dev/null 2>&1; [[ -s $report ]]; }; then
        echo "  diffoscope's report begins (the whole of it: $report):"
        head -n 40 -- "$report" | sed 's/^/  /'
    fi
done
exit $((failures > 0))
