#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Takes a static Qt for Windows, or the Debian source it was built from, out of a prepared archive
# instead of building it: build-qt.sh needs the better part of an hour to build one, this seconds.
#
#   packaging/windows/seed-qt.sh qt NAME CACHE
#       unpacks ARCHIVES/NAME.tar.xz, which holds the folder NAME (qt-<version>-<arch>-<key>) that
#       build-qt.sh builds into its cache, as CACHE/NAME
#   packaging/windows/seed-qt.sh source ARCH DEB_VERSION DEST
#       copies Debian's qt6-base DEB_VERSION source package files (the .dsc and its tarballs) that
#       an archive keeps under NAME/legal/source/ (one of ARCH first) into DEST, checked against
#       the .dsc: what build-qt.sh works the cache key out of on a machine that has never fetched
#       that source
#   packaging/windows/seed-qt.sh folder
#       prints the folder of prepared archives
#
# ARCHIVES is ${LUNAR_WIN_QT_ARCHIVES}, by default ../shared/windows-qt beside the project where that
# folder exists. The project itself says which archives it takes: prepared-qt.sha256 beside this
# script lists each by name with the SHA-256 of the whole file (sha256sum's format), and an archive
# that it does not list, or whose bytes do not match, is refused before anything of it is unpacked,
# whatever lies beside it (a SHA256SUMS there is not read). The archive is unpacked into a
# temporary folder in CACHE and renamed into place, so an interrupted unpack never leaves a folder
# that looks complete.
#
# Exits 0 when done (the last line printed is the folder made), 3 with the reason on stderr when
# no usable archive is there, 2 on wrong arguments.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
default_archives=$here/../../../shared/windows-qt
archives=${LUNAR_WIN_QT_ARCHIVES:-}
if [[ -z $archives && -d $default_archives ]]; then
    archives=$(cd "$default_archives" && pwd)
fi

say() { printf '[seed-qt] %s\n' "$*" >&2; }
unavailable() { say "$*"; exit 3; }
usage() {
    echo "usage: $0 qt NAME CACHE | $0 source ARCH DEB_VERSION DEST | $0 folder" >&2
    exit 2
}

[[ -n $archives ]] || unavailable "no folder of prepared archives: set LUNAR_WIN_QT_ARCHIVES"
[[ -d $archives ]] || unavailable "the folder of prepared archives $archives does not exist (LUNAR_WIN_QT_ARCHIVES)"
[[ ${1:-} == folder ]] && { echo "$archives"; exit 0; }

# The archives there for one architecture, by name.
listed() { (cd "$archives" && compgen -G "qt-*-$1-*.tar.xz" || true); }

# The archives this commit takes: "SHA256  NAME" lines; '#' begins a comment.
expected_list=$here/prepared-qt.sha256
expected_sum() { awk -v name="$1" '!/^[[:space:]]*#/ && NF == 2 && ($2 == name || $2 == "*" name) { print $1; exit }' "$expected_list"; }
expected_names() { awk '!/^[[:space:]]*#/ && NF == 2 { sub(/^\*/, "", $2); print $2 }' "$expected_list" | paste -sd' '; }

# verified ARCHIVE: refuses an archive that the project's list does not name, or whose bytes are not
# the ones listed.
verified() {
    local file=$1 expected actual
    [[ -f $expected_list ]] || { say "the list of prepared archives $expected_list is missing: nothing is used"; return 1; }
    expected=$(expected_sum "$file")
    if [[ -z $expected ]]; then
        say "$archives/$file is not one of the archives the project lists in packaging/windows/prepared-qt.sha256" \
            "($(expected_names)): not used"
        return 1
    fi
    actual=$(sha256sum <"$archives/$file" | cut -d' ' -f1)
    if [[ $actual != "$expected" ]]; then
        say "$archives/$file is not the archive packaging/windows/prepared-qt.sha256 lists under its name" \
            "(sha256 $actual, listed $expected): not used"
        return 1
    fi
}

# unpack ARCHIVE MEMBER DESTINATION: the member (a folder, or a pattern) into a new temporary folder
# inside DESTINATION, whose name is printed.
unpack() {
    local scratch
    scratch=$(mktemp -d "$3/.seed-qt.XXXXXX")
    if ! tar --extract --xz --file "$archives/$1" --directory "$scratch" --no-same-owner \
            --wildcards --no-wildcards-match-slash "$2" >&2; then
        rm -rf "$scratch"
        say "$archives/$1 could not be unpacked: not used"
        return 1
    fi
    echo "$scratch"
}

seed_qt() {
    local name=$1 cache=$2 scratch others
    local archive=$name.tar.xz arch=${name%-*}
    arch=${arch##*-}
    if [[ ! -f $archives/$archive ]]; then
        others=$(listed "$arch" | paste -sd' ')
        unavailable "no prepared archive $archive in $archives (for $arch there: ${others:-none})"
    fi
    verified "$archive" || exit 3
    mkdir -p "$cache"
    scratch=$(unpack "$archive" "$name" "$cache") || exit 3
    if [[ ! -f $scratch/$name/.lunar-qt-complete || ! -f $scratch/$name/lib/cmake/Qt6/qt.toolchain.cmake ]]; then
        rm -rf "$scratch"
        unavailable "$archives/$archive does not hold a complete $name: not used"
    fi
    # Where it came from, for whoever wonders later which Qt the cache holds.
    echo "$archives/$archive" >"$scratch/$name/.lunar-qt-seeded"
    rm -rf "${cache:?}/$name"
    mv -T "$scratch/$name" "$cache/$name"
    rm -rf "$scratch"
    say "seeded $cache/$name from $archives/$archive"
    echo "$cache/$name"
}

# The .dsc's Checksums-Sha256 field as sha256sum -c reads it.
dsc_checksums() { awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' "$1"; }

seed_source() {
    local arch=$1 deb_version=$2 dest=$3 archive scratch dsc
    local dsc_name=qt6-base_$deb_version.dsc
    mkdir -p "$(dirname "$dest")"
    # The source is the same for every architecture; those of ARCH first.
    for archive in $(listed "$arch") $(listed "*" | grep -v -- "-$arch-"); do
        verified "$archive" || continue
        scratch=$(unpack "$archive" "qt-*/legal/source/*" "$(dirname "$dest")") || continue
        dsc=$(compgen -G "$scratch/qt-*/legal/source/$dsc_name" | head -n 1 || true)
        if [[ -z $dsc ]]; then
            say "$archives/$archive holds no $dsc_name: not used"
        elif [[ -z $(dsc_checksums "$dsc") ]] ||
            ! (cd "$(dirname "$dsc")" && dsc_checksums "$dsc_name" | sha256sum --check --quiet --strict >&2); then
            say "the files of $dsc_name in $archives/$archive do not match its checksums: not used"
        else
            touch "$(dirname "$dsc")/.complete"
            rm -rf "$dest"
            mv -T "$(dirname "$dsc")" "$dest"
            rm -rf "$scratch"
            say "took Debian's $dsc_name and its tarballs from $archives/$archive"
            echo "$dest"
            return 0
        fi
        rm -rf "$scratch"
    done
    unavailable "no verified prepared archive in $archives holds Debian's $dsc_name"
}

case ${1:-} in
    qt) (($# == 3)) || usage; seed_qt "$2" "$3" ;;
    source) (($# == 4)) || usage; seed_source "$2" "$3" "$4" ;;
    *) usage ;;
esac
