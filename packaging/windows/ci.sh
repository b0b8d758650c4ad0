#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The Windows part of CI, run by .ci/run after the Linux suite (whose ctest run already tries the
# static check of check-exe.sh on fixture programs: tests/windows_check_exe.sh).
#
# Every Windows check runs on Debian 13: its MinGW-w64 (GCC 14) and Qt 6.8's host tools build the
# programs, its Wine 10 (64-bit, and 32-bit from wine32:i386) runs them. Elsewhere this script runs
# itself in the project's Debian 13 root (scripts/debian13-root.sh), with the checkout, the Windows
# cache folder, the folder of prepared archives and CI's records bound into it.
#
# For each architecture the static Qt for Windows comes from the cache, or else from a prepared
# archive of it that the project lists (prepared-qt.sha256), which build-qt.sh unpacks in seconds.
# With it the program, its archive and its installer are cross-built and checked; each is built
# twice more, from two folders under other umasks, time zones, locales and clocks, and both builds
# must give the same .exe, .zip and .msi, byte for byte (tests/reproducible.sh). Then each program
# runs under Wine 10 and its installer is installed, started through its shortcut and removed
# (test-wine.sh: the 64-bit ones in a 64-bit Windows prefix, the 32-bit ones under 32-bit Wine in a
# 32-bit prefix, through the same checks), and each program is read through UI Automation
# (test-uia.sh, for the 32-bit one by a 32-bit reader); the 64-bit program and installer are also
# signed with a throwaway key (test-signing.sh). This takes a few minutes.
# A check that cannot be done is left out only as .ci/exceptions.sh allows: outside CI with the
# reason, and with CI=true only where its entry's condition holds (no static Qt of this machine's
# key cached or listed and in reach, since building Qt for both architectures takes longer than a
# CI run may spend; a 32-bit program on a kernel that runs no 32-bit code, which test-wine.sh
# --arch i686 finds out and leaves unstarted itself, with status 77; a machine where the Debian 13
# root can be neither made nor entered). Anything else left undone fails.
#
# Exits 1 if a check failed or was left undone where no exception allows it, else 0.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${LUNAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lunar-calendar-windows}
started=$SECONDS
failures=0 checks_passed=0 checks_undone=0
say() { printf '[windows-ci] %s\n' "$*"; }
passed() { say "$*"; checks_passed=$((checks_passed + 1)); }
failed() { say "FAILED: $*"; failures=$((failures + 1)); }
# A check left undone (ID names its entry in .ci/exceptions.sh): a failure unless that allows it.
excepted() { # ID DETAIL
    local said
    if said=$(bash "$root/.ci/exceptions.sh" allow "$1" "$2"); then
        say "$said"
        checks_undone=$((checks_undone + 1))
    else
        say "$said"
        failed "$2"
    fi
}
elapsed() { printf '%dm%02ds' $(( (SECONDS - $1) / 60 )) $(( (SECONDS - $1) % 60 )); }

# Where the static Qt for an architecture comes from, in words: the cache, or a prepared archive
# build-qt.sh has just unpacked into it; or why there is none, with the key (status 3).
static_qt() {
    local cached prefix said status
    cached=$(compgen -G "$cache/qt-*-$1-*/.lunar-qt-complete" || true)
    said=$(mktemp)
    prefix=$(bash "$here/build-qt.sh" --arch "$1" --cached-only 2>"$said")
    status=$?
    if ((status != 0)); then
        # build-qt.sh's last line names the key it looked for; seed-qt.sh's, what was wrong with
        # the archives there.
        printf '%s' "$(tail -n 1 "$said")"
        sed -n 's/^\[seed-qt\] //p' "$said" | sort -u | paste -sd ';' | sed 's/;/; /g; s/.\+/ (&)/'
    elif grep -qxF "$prefix/.lunar-qt-complete" <<<"$cached"; then
        echo "built from the cached Qt $prefix"
    else
        echo "seeded from $(cat "$prefix/.lunar-qt-seeded") into $prefix"
    fi
    rm -f "$said"
    return "$status"
}

summary() {
    say "done in $(elapsed $started): $((checks_passed + failures)) checks ran, $checks_passed passed," \
        "$failures failed, $checks_undone not run"
    if [[ -n ${LUNAR_CI_LEDGER:-} ]]; then
        printf 'tests\tWindows\t%d\t%d\t%d\n' "$checks_passed" "$failures" "$checks_undone" >>"$LUNAR_CI_LEDGER"
    fi
    ((failures == 0))
}

# --- Debian 13 ------------------------------------------------------------------------------------
if [[ $(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}") != 13 ]]; then
    enter=$root/scripts/debian13-root.sh
    if [[ ! -f $enter ]]; then
        failed "the Windows checks need Debian 13, and there is no scripts/debian13-root.sh to enter its root with"
        summary
        exit
    fi
    said=$(bash "$enter" --check 2>&1)
    case $? in
        0) ;;
        3)
            excepted windows_root "every Windows check (both architectures): ${said##*$'\n'}. To run them: sudo scripts/debian13-root.sh -- packaging/windows/ci.sh"
            summary
            exit
            ;;
        *)
            failed "scripts/debian13-root.sh --check: ${said##*$'\n'}"
            summary
            exit
            ;;
    esac
    mkdir -p "$cache"
    binds=(--bind "$root" --bind "$cache")
    archives=$(bash "$here/seed-qt.sh" folder 2>/dev/null) && binds+=(--bind "$archives")
    for record in "${LUNAR_CI_LEDGER:-}" "${LUNAR_CI_EXCEPTIONS:-}"; do
        [[ -z $record ]] || binds+=(--bind "$(dirname "$record")")
    done
    # A worktree's repository lies outside it, and the rebuilds clone the commit from it.
    common=$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null) &&
        [[ $common != "$root"/* ]] && binds+=(--bind "$common")
    say "entering the Debian 13 root (scripts/debian13-root.sh) for the Windows checks"
    cd "$root" || exit 1
    exec bash "$enter" "${binds[@]}" -- bash packaging/windows/ci.sh
fi

for arch in x86_64 i686; do
    option=""
    [[ $arch == i686 ]] && option=" --arch i686"
    how="packaging/windows/build.sh$option"
    how+=" && packaging/windows/test-wine.sh$option"
    t=$SECONDS
    # The compilers first: the cache key is worked out from them.
    if ! bash "$here/../../scripts/deps.sh" "windows-$arch"; then
        failed "installing the tools for the $arch program (scripts/packages/windows-$arch.txt)"
        continue
    fi
    if origin=$(static_qt "$arch"); then
        say "Windows $arch: $origin"
    elif [[ $? == 3 ]]; then
        excepted "windows_qt_key:$arch" "Windows $arch check: $origin. To run the check: $how"
        continue
    else
        failed "looking for the static Qt for $arch (packaging/windows/build-qt.sh$option --cached-only): $origin"
        continue
    fi

    if ! bash "$here/build.sh" --arch "$arch" --cached-qt-only; then
        failed "building or checking the $arch program (packaging/windows/build.sh$option)"
        continue
    fi
    passed "Windows $arch program built and checked ($(elapsed $t))"

    t=$SECONDS
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/lunar-reproducible.XXXXXX")
    if bash "$here/../../tests/reproducible.sh" "$here/../.." "" "$scratch" "windows-$arch"; then
        passed "Windows $arch program, archive and installer rebuilt byte for byte ($(elapsed $t))"
    else
        failed "the Windows $arch program, archive or installer did not rebuild byte for byte (tests/reproducible.sh)"
    fi
    rm -rf "$scratch"

    t=$SECONDS
    bash "$here/test-wine.sh" --arch "$arch"
    case $? in
        0) passed "Windows $arch program and installer under Wine: passed ($(elapsed $t))" ;;
        # Not started, as .ci/exceptions.sh allowed it there (wine32: a kernel without 32-bit code).
        77) checks_undone=$((checks_undone + 1)); continue ;;
        *) failed "the Windows $arch program and installer under Wine (packaging/windows/test-wine.sh$option)" ;;
    esac

    # What a Windows screen reader gets, through UI Automation under Wine 10. test-uia.sh's last
    # line counts the days heard.
    t=$SECONDS uia=$(mktemp)
    bash "$here/test-uia.sh" --arch "$arch" 2>&1 | tee "$uia"
    if ((PIPESTATUS[0] == 0)); then
        passed "Windows $arch screen reader (UI Automation, Wine 10): passed, $(tail -n 1 "$uia") ($(elapsed $t))"
    else
        failed "Windows $arch screen reader (UI Automation, Wine 10): $(tail -n 1 "$uia") (packaging/windows/test-uia.sh$option)"
    fi
    rm -f "$uia"

    [[ $arch == x86_64 ]] || continue
    t=$SECONDS
    if bash "$here/test-signing.sh"; then
        passed "Windows program and installer signed with a throwaway key: passed ($(elapsed $t))"
    else
        failed "signing the Windows program and installer (packaging/windows/test-signing.sh)"
    fi
done

summary
