#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# A Debian 13 ("trixie") root with Wine 10 and an X server, for the tests that Debian 12's Wine 8
# cannot run (UI Automation: test-uia.sh), and a command run inside it.
#
#   packaging/windows/wine10-root.sh [--bind DIR] -- COMMAND [ARG...]
#       runs COMMAND in the root, with DIR (read and written) at /mnt; its status is COMMAND's
#   packaging/windows/wine10-root.sh --prepare
#       only makes the root, or finds it made; prints its folder
#   packaging/windows/wine10-root.sh --check
#       makes nothing: exits 0 where the root can be made or is made and can be entered, else 3
#
# The root is made once by mmdebstrap, Debian's own tool, straight into a tarball in the Windows
# cache folder (${LUNAR_WIN_CACHE}, else ~/.cache/lunar-calendar-windows), named by a key: the
# checksum of everything that goes into it (the suite, the package list below, the options). An
# unpacked copy is kept beside it, with the key written into it last, so that a later run starts in
# seconds and an interrupted unpack is never taken for a complete one. A change to the list makes a
# new key, and the roots of other keys are removed once the new one is complete. Two runs at once
# take turns making it.
#
# The command runs in mount, PID, network and IPC namespaces of its own: the root read-only, a
# fresh /proc, the host's /sys and /dev (with /dev/pts and /dev/shm), an empty /tmp, and DIR. These
# mounts exist only inside the namespaces, so however the run ends they go with its last process;
# and the run ends with this script (a signal, or its being killed, ends every process inside). The
# network namespace keeps its X server's abstract socket apart from the host's X displays.
#
# Needs root, the kernel's namespaces, and the Debian archive the first time. Exits 3 with the
# reason on stderr where one is missing, 2 on wrong arguments.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${LUNAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lunar-calendar-windows}
mirror=${LUNAR_DEBIAN_MIRROR:-http://deb.debian.org/debian}
say() { printf '[wine10-root] %s\n' "$*" >&2; }
unavailable() { say "$*"; exit 3; }
usage() { echo "usage: $0 [--bind DIR] -- COMMAND [ARG...] | $0 --prepare | $0 --check" >&2; exit 2; }

# What goes into the root, and so into its key. Wine 10 for 64-bit programs only (Debian's Wine
# runs no 32-bit ones on a kernel without 32-bit code), Xvfb and xauth for its X screen, fonts-wine
# for Wine's own faces, and mingw-w64-common for the UI Automation client headers that Debian 12's
# MinGW-w64 lacks (test-uia.sh builds the client against them).
suite=trixie
packages=(wine wine64 xvfb xauth fonts-wine mingw-w64-common)
options=(--variant=apt --aptopt='APT::Install-Recommends "false"'
    --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*'
    --dpkgopt='path-include=/usr/share/doc/*/copyright')

# --- inside the namespaces (this script runs itself there) -------------------------------------
if [[ ${1:-} == --inside ]]; then
    folder=$2 bind=$3
    shift 3
    mounted=()
    # The mounts are the namespace's own and go with it; they are undone in order all the same,
    # however the command ends.
    unmount() {
        local i
        for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
    }
    trap unmount EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    on() { mount "$@"; mounted+=("${*: -1}"); }
    on --bind "$folder" "$folder"
    mount -o remount,bind,ro "$folder"
    on -t proc proc "$folder/proc"
    on --rbind /sys "$folder/sys"
    on --rbind /dev "$folder/dev"
    # /dev/pts and /dev/shm come with /dev (--rbind); named here so the list is complete.
    mountpoint -q "$folder/dev/pts" || on --bind /dev/pts "$folder/dev/pts"
    on -t tmpfs -o mode=1777 tmpfs "$folder/tmp"
    [[ -z $bind ]] || on --bind "$bind" "$folder/mnt"
    status=0
    chroot "$folder" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/tmp LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        TERM=dumb "$@" || status=$?
    exit "$status"
fi

bind="" prepare=0 check=0
while [[ $# -gt 0 ]]; do
    case $1 in
        --check) check=1; shift ;;
        --bind) [[ $# -ge 2 ]] || usage; bind=$(realpath "$2"); shift 2 ;;
        --bind=*) bind=$(realpath "${1#--bind=}"); shift ;;
        --prepare) prepare=1; shift ;;
        --) shift; break ;;
        *) usage ;;
    esac
done
[[ $prepare == 1 || $check == 1 || $# -gt 0 ]] || usage
[[ -z $bind || -d $bind ]] || { echo "no folder $bind to bind" >&2; exit 2; }

# --- what it needs -------------------------------------------------------------------------------
[[ $(id -u) == 0 ]] ||
    unavailable "making and entering the Wine 10 root needs root (mmdebstrap, chroot, mounts); this runs as $(id -un)"
namespaces=(--mount --pid --net --ipc)
unshare "${namespaces[@]}" --fork true 2>/dev/null ||
    unavailable "this kernel or container lets no namespaces be made (unshare ${namespaces[*]} failed)"

recipe=$(printf '%s\n' "suite $suite" "packages ${packages[*]}" "options ${options[*]}" "architecture amd64")
key=$(sha256sum <<<"$recipe" | cut -c1-12)
name=wine10-root-$key
tarball=$cache/$name.tar.zst
folder=$cache/$name
mkdir -p "$cache"

complete() { [[ -f $folder/.lunar-root-key && $(cat "$folder/.lunar-root-key") == "$recipe" ]]; }

# Only the archive's own answer tells whether it is in reach; anything after that is a failure of
# the making.
archive_in_reach() {
    python3 - "$mirror/dists/$suite/InRelease" <<'EOF'
import sys, urllib.request
urllib.request.urlopen(sys.argv[1], timeout=30).read(1)
EOF
}

make_root() {
    if [[ ! -f $tarball ]]; then
        bash "$root/scripts/deps.sh" wine10-root >&2 ||
            unavailable "could not install mmdebstrap and zstd (scripts/packages/wine10-root.txt)"
        archive_in_reach 2>/dev/null ||
            unavailable "the Debian archive is not in reach: $mirror/dists/$suite/InRelease did not answer"
        say "making the Debian $suite root with ${packages[*]} once, into $tarball (a few minutes)"
        local started=$SECONDS partial=$cache/$name.partial.tar.zst
        rm -f "$partial"
        mmdebstrap --quiet "${options[@]}" --include="$(IFS=,; echo "${packages[*]}")" \
            "$suite" "$partial" "$mirror" >&2 || { rm -f "$partial"; say "mmdebstrap failed"; exit 1; }
        mv "$partial" "$tarball"
        say "made in $((SECONDS - started)) s: $(du -h "$tarball" | cut -f1)"
    fi
    say "unpacking $tarball"
    local started=$SECONDS unpacking=$folder.unpacking
    rm -rf "$unpacking" "$folder"
    mkdir "$unpacking"
    tar --zstd -xpf "$tarball" -C "$unpacking" --numeric-owner
    printf '%s\n' "$recipe" >"$unpacking/.lunar-root-key"
    mv "$unpacking" "$folder"
    say "unpacked in $((SECONDS - started)) s: $(du -sh "$folder" | cut -f1)"
    # Roots of other keys are no longer used by this checkout.
    local old
    for old in "$cache"/wine10-root-*; do
        [[ $old == "$folder" || $old == "$tarball" ]] && continue
        say "removing the root of another package list: $old"
        rm -rf "$old"
    done
}

if [[ $check == 1 ]]; then
    complete || [[ -f $tarball ]] || archive_in_reach 2>/dev/null ||
        unavailable "no Wine 10 root is made here and the Debian archive is not in reach: $mirror/dists/$suite/InRelease did not answer"
    exit 0
fi
if ! complete; then
    exec 9>"$cache/wine10-root.lock"
    flock 9
    complete || make_root
    flock -u 9
    exec 9>&-
fi
say "Wine 10 root: $folder ($(chroot "$folder" dpkg-query -W -f='${Version}' wine64 2>/dev/null || echo '?'))"
if [[ $prepare == 1 ]]; then
    echo "$folder"
    exit 0
fi

# --- the command, in namespaces of its own ------------------------------------------------------
# unshare ignores SIGTERM while it waits and passes nothing on, so a signal to this script ends it
# with SIGKILL, and --kill-child ends the namespace's first process, with which the kernel ends
# every other one in it. setpriv's death signal does the same when this script is killed outright.
inner=""
end() { [[ -z $inner ]] || kill -KILL "$inner" 2>/dev/null || true; }
trap end EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
setpriv --pdeathsig KILL -- unshare "${namespaces[@]}" --fork --kill-child --propagation private -- \
    bash "$here/wine10-root.sh" --inside "$folder" "$bind" "$@" &
inner=$!
status=0
wait "$inner" || status=$?
inner=""
exit "$status"
