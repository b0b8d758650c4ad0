#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The program has one version: the About dialog's history is the record, and the configure stops
# where project()'s version, the dialog's version line, the Debian changelog or the AppStream
# metainfo disagree with it, naming each place that does (packaging/release-history.cmake). Each
# case runs the check on a copy of those files, changed as a maintainer might change them.
# Usage: release_history.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR VERSION (project()'s)
set -uo pipefail
source_dir=$1 scratch=$3 version=$4
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A copy of the files the check reads, in a tree of their own.
tree() { # NAME
    local dir=$scratch/$1
    mkdir -p "$dir/forms" "$dir/packaging"
    cp "$source_dir/forms/frm_about.ui" "$dir/forms/"
    cp "$source_dir/packaging/changelog.in" "$source_dir/packaging/lunar-calendar.metainfo.xml.in" "$dir/packaging/"
    echo "$dir"
}

# check NAME VERSION EXPECTED [WORDS...]: the check on tree NAME with project()'s VERSION either
# passes (EXPECTED "passes") or stops (EXPECTED "stops") naming each of WORDS, and no other place.
places=("project() in CMakeLists.txt" "Label2 in forms/frm_about.ui" "packaging/changelog.in"
        "packaging/lunar-calendar.metainfo.xml.in")
check() {
    local name=$1 version=$2 expected=$3 log=$scratch/$1.log status
    shift 3
    cmake -DPROJECT_VERSION="$version" -DLUNAR_SOURCE_DIR="$scratch/$name" \
        -P "$source_dir/packaging/release-history.cmake" >"$log" 2>&1
    status=$?
    if [[ $expected == passes ]]; then
        ((status == 0)) && echo "ok: $name passes" || { fail "$name was refused:"; cat "$log"; }
        return
    fi
    if ((status == 0)); then
        fail "$name (version $version) was accepted"
        return
    fi
    # CMake wraps its messages: the words are looked for in the message as one line.
    local message place
    message=$(tr -s ' \n' ' ' <"$log")
    for place in "${places[@]}"; do
        local named=0 wanted=0 word
        [[ $message == *"$place"* ]] && named=1
        for word in "$@"; do [[ $word == "$place" ]] && wanted=1; done
        if ((named != wanted)); then
            ((wanted)) && fail "$name: the message does not name $place" || fail "$name: the message names $place, which agrees"
            cat "$log"
            return
        fi
    done
    echo "ok: $name stops, naming: $*"
}

tree as-it-is >/dev/null
check as-it-is "$version" passes

# A version bumped in project() alone: the history still says the older release.
tree bumped-alone >/dev/null
check bumped-alone 1.0.4 stops "project() in CMakeLists.txt"

# The Debian changelog and the metainfo bumped with it, the About dialog forgotten.
dir=$(tree history-forgotten)
sed -i '0,/lunar-calendar (1.0.3)/s//lunar-calendar (1.0.4)/' "$dir/packaging/changelog.in"
sed -i '0,/version="1.0.3"/s//version="1.0.4"/' "$dir/packaging/lunar-calendar.metainfo.xml.in"
check history-forgotten 1.0.4 stops "project() in CMakeLists.txt" "packaging/changelog.in" \
    "packaging/lunar-calendar.metainfo.xml.in"

# An older entry's date mistyped in the changelog, and the dialog's version line out of step.
dir=$(tree dates-apart)
sed -i 's/Tue, 15 Feb 2011/Tue, 14 Feb 2011/' "$dir/packaging/changelog.in"
sed -i 's|<string>1.003 (16.02.2011)</string>|<string>1.003 (17.02.2011)</string>|' "$dir/forms/frm_about.ui"
check dates-apart 1.0.3 stops "Label2 in forms/frm_about.ui" "packaging/changelog.in"

# A release made in every place: a new first line of the history, the version line, the changelog's
# and the metainfo's entries, and project()'s version.
dir=$(tree new-release)
sed -i 's|<string>1.003 (16.02.2011)</string>|<string>1.004 (01.03.2011)</string>|' "$dir/forms/frm_about.ui"
sed -i 's|<string>1.003 (16.02.2011) - |<string>1.004 (01.03.2011) - Новый выпуск\n1.003 (16.02.2011) - |' \
    "$dir/forms/frm_about.ui"
{
    printf 'lunar-calendar (1.0.4) unstable; urgency=medium\n\n  * A new release.\n\n'
    printf ' -- The Lunar Calendar developers <x@example.org>  Tue, 01 Mar 2011 12:00:00 +0300\n\n'
    cat "$dir/packaging/changelog.in"
} >"$dir/changelog" && mv "$dir/changelog" "$dir/packaging/changelog.in"
sed -i 's|<releases>|<releases>\n    <release version="1.0.4" date="2011-03-01"/>|' "$dir/packaging/lunar-calendar.metainfo.xml.in"
check new-release 1.0.4 passes

((failures == 0)) || { echo "$failures case(s) failed"; exit 1; }
