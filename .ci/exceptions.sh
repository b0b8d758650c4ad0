#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The only checks a CI run may leave undone. A run with CI=true fails when anything it should
# check did not run (a skipped pytest test, a CTest test skipped or not run, a Windows check left
# out), except where an entry below allows it: each has its reason, and the condition under which
# it holds, tested on the machine at the moment the check would be left out.
#
#   .ci/exceptions.sh allow ID[:ARGUMENT] DETAIL   a check is about to be left undone
#   .ci/exceptions.sh holds ID[:ARGUMENT]          whether the entry's condition holds here (exit 0)
#   .ci/exceptions.sh list                         the entries, with their reasons and conditions
#
# allow prints DETAIL. Outside CI it exits 0: a contributor without a tool still runs the rest.
# With CI=true it exits 0 only where ID is listed and its condition holds here, and then writes the
# use into the run's list (the file LUNAR_CI_EXCEPTIONS names, which .ci/run reads for its last
# line); otherwise it says why not and exits 1, and the caller counts the check as failed.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

# --- the entries: reason_ID says why, condition_ID when, holds_ID tests it ---------------------

reason_wine32() {
    echo "the 32-bit Windows program is checked without being started: running it needs a kernel" \
        "that runs 32-bit code and a 32-bit Wine"
}
condition_wine32() { echo "this machine's kernel cannot execute a 32-bit x86 program"; }
holds_wine32() {
    # The smallest 32-bit x86 program there is: an ELF header, one program header, and exit(3).
    local folder program said status
    folder=$(mktemp -d) || return 1
    program=$folder/exit3
    printf '%b' \
        '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
        '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
        '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' \
        '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' \
        '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' \
        '\xb8\x01\x00\x00\x00\xbb\x03\x00\x00\x00\xcd\x80' >"$program"
    chmod +x "$program"
    said=$("$program" 2>&1)
    status=$?
    rm -rf "$folder"
    ((status == 3)) && { echo "this kernel runs a 32-bit x86 program (it exited 3, as written)"; return 1; }
    # Only the kernel's refusal counts; a folder mounted without exec rights proves nothing.
    [[ $said == *"Exec format error"* ]] && return 0
    echo "could not tell whether this kernel runs 32-bit code (status $status: $said)"
    return 1
}

reason_windows_qt_key() {
    echo "the Windows programs of an architecture are not built: no static Qt for Windows of the" \
        "cache key this machine works out is cached, nor is the prepared archive of it that the" \
        "project lists (packaging/windows/prepared-qt.sha256) in reach; building Qt for both" \
        "architectures takes longer on two cores than a CI run may spend, and the archives are made" \
        "by packaging/windows/prepare-qt.sh (docs/windows-maintainers.md)"
}
condition_windows_qt_key() {
    echo "the cache holds no complete Qt of the key this machine works out for the architecture, and" \
        "no archive of that key which prepared-qt.sha256 lists is in the folder of prepared archives"
}
holds_windows_qt_key() { # ARCH
    local arch=${1:-} key archives cache listed
    [[ $arch == x86_64 || $arch == i686 ]] || { echo "no architecture named (windows_qt_key:x86_64)"; return 1; }
    key=$(bash "$root/packaging/windows/build-qt.sh" --arch "$arch" --key 2>/dev/null) || {
        echo "the cache key for $arch cannot be worked out here (packaging/windows/build-qt.sh --key)"
        return 1
    }
    cache=${LUNAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lunar-calendar-windows}
    if compgen -G "$cache/qt-*-$arch-$key/.lunar-qt-complete" >/dev/null; then
        echo "the cache $cache holds a Qt of the key $key for $arch: it should have been used"
        return 1
    fi
    listed=$(awk -v tail="-$arch-$key.tar.xz" '!/^[[:space:]]*#/ && NF == 2 &&
        substr($2, length($2) - length(tail) + 1) == tail { print $2 }' "$root/packaging/windows/prepared-qt.sha256")
    archives=$(bash "$root/packaging/windows/seed-qt.sh" folder 2>/dev/null) || archives=""
    if [[ -n $listed && -n $archives && -f $archives/$listed ]]; then
        echo "the listed archive $archives/$listed of the key $key is there: its Qt should have been used"
        return 1
    fi
    return 0
}

# The Debian 13 root (scripts/debian13-root.sh) serves two checks; where it cannot be made or
# entered, both are left out, each with its own entry.
debian13_root_unavailable() {
    local said status
    said=$(bash "$root/scripts/debian13-root.sh" --check 2>&1)
    status=$?
    ((status == 3)) && return 0
    ((status == 0)) && echo "the Debian 13 root can be made and entered here" ||
        echo "scripts/debian13-root.sh --check failed: $said"
    return 1
}
condition_debian13_root() {
    echo "the check runs without root, or the kernel lets it make no namespaces or no overlay over" \
        "the root's cache folder, or no Debian 13 root is made here and the Debian archive is out of reach"
}

reason_debian13() {
    echo "the suite is not run on Debian 13: it runs in the Debian 13 root (scripts/debian13-root.sh)," \
        "which only root can make and enter (mmdebstrap, chroot, namespaces, an overlay), from the" \
        "Debian archive the first time"
}
condition_debian13() { condition_debian13_root; }
holds_debian13() { debian13_root_unavailable; }

reason_windows_root() {
    echo "the Windows checks are not run: they build with Debian 13's MinGW-w64 and Qt 6.8 and run" \
        "under its Wine 10, in the project's Debian 13 root (scripts/debian13-root.sh), which only" \
        "root can make and enter (mmdebstrap, chroot, namespaces, an overlay), from the Debian" \
        "archive the first time"
}
condition_windows_root() { echo "this is not Debian 13, and $(condition_debian13_root)"; }
holds_windows_root() { debian13_root_unavailable; }

entries=(wine32 windows_qt_key debian13 windows_root)

# --- the command -----------------------------------------------------------------------------

listed() { local entry; for entry in "${entries[@]}"; do [[ $entry == "$1" ]] && return 0; done; return 1; }

case ${1:-} in
    list)
        for entry in "${entries[@]}"; do
            printf '%s\n  why: %s\n  holds when: %s\n' "$entry" "$(reason_"$entry")" "$(condition_"$entry")"
        done
        exit 0
        ;;
    allow)
        [[ $# -eq 3 ]] || { echo "usage: $0 allow ID[:ARGUMENT] DETAIL" >&2; exit 2; }
        ;;
    holds)
        [[ $# -eq 2 ]] || { echo "usage: $0 holds ID[:ARGUMENT]" >&2; exit 2; }
        id=${2%%:*} argument=""
        [[ $2 == *:* ]] && argument=${2#*:}
        listed "$id" || { echo "'$id' is not an entry of .ci/exceptions.sh" >&2; exit 2; }
        holds_"$id" "$argument"
        exit
        ;;
    *)
        echo "usage: $0 allow ID[:ARGUMENT] DETAIL | holds ID[:ARGUMENT] | list" >&2
        exit 2
        ;;
esac

id=${2%%:*} argument=""
[[ $2 == *:* ]] && argument=${2#*:}
detail=$3
if [[ ${CI:-} != true ]]; then
    echo "skipped: $detail"
    exit 0
fi
if ! listed "$id"; then
    echo "NOT RUN, and no exception allows it under CI: $detail ('$id' is not an entry of .ci/exceptions.sh)"
    exit 1
fi
if ! why_not=$(holds_"$id" "$argument"); then
    echo "NOT RUN, and the exception '$2' does not hold here: $detail"
    echo "  the exception holds only when $(condition_"$id")${why_not:+; but $why_not}"
    exit 1
fi
echo "not run, as CI allows ($2: $(condition_"$id")): $detail"
if [[ -n ${LUNAR_CI_EXCEPTIONS:-} ]]; then
    printf '%s\t%s\n' "$2" "$detail" >>"$LUNAR_CI_EXCEPTIONS"
fi
exit 0
