#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# A Debian 13 ("trixie") root with everything the project's package lists name for building,
# previewing, testing and packaging the program and for building, checking and running the Windows
# programs (Wine 10 and 32-bit Wine among it), and a command run inside it. CI runs the whole suite
# there as well as on the machine's own Debian (.ci/run), and the Windows screen-reader check needs
# its Wine 10 (packaging/windows/test-uia.sh).
#
#   scripts/debian13-root.sh [--bind DIR]... -- COMMAND [ARG...]
#       runs COMMAND as root in the root, in the current folder, with each DIR bound read-write at
#       its own path (so a checkout and its build folder keep their paths); the current folder must
#       be one of them or lie in one. Its status is COMMAND's.
#   scripts/debian13-root.sh --prepare   makes the root, or finds it made; prints its folder
#   scripts/debian13-root.sh --check     makes nothing: exits 0 where the root is made or can be
#                                        made, and can be entered; else 3, with the reason
#   scripts/debian13-root.sh --key       prints the key of the root these lists make, then what
#                                        goes into it (the text the key is the checksum of)
#
# The root is made once by mmdebstrap, Debian's own tool, straight into a tarball in the cache
# folder (${LUNAR_DEBIAN13_CACHE}, else ~/.cache/lunar-calendar-debian13), named by a key: the
# checksum of everything that goes into it (the suite, its architectures, the packages the lists
# name for it, the options). An unpacked copy is kept beside it, with the key written into it last,
# so that a later run starts in seconds and an interrupted unpack is never taken for a complete one.
# A change to a list's packages makes a new key, and the roots of other keys are removed once the
# new one is complete, or once no run is in them any more. Two runs at once take turns making it.
#
# The command runs in mount, PID, network and IPC namespaces of its own, on an overlay: the root in
# the cache is the lower layer, and every write inside its own folders (an installed package, /tmp,
# HOME) goes to a layer of this run's that is removed when it ends, so the root never changes. A
# fresh /proc, a read-only /sys, the host's /dev with a /dev/shm of its own, and the DIRs. The
# environment is clean: PATH, HOME (the root's /root, fresh each run), LANG and LC_ALL C.UTF-8, and
# CI and the LUNAR_* variables passed through. The network is loopback alone, which the suite's
# own servers use: nothing inside needs the archive, and a network namespace of its own keeps the
# X servers and buses inside apart from the host's. The mounts exist only inside the namespaces,
# so however the run ends they go with its last process; and the run ends with this script (a
# signal, or its being killed, ends every process inside).
#
# Needs root, the kernel's namespaces and overlay file system, and the Debian archive the first
# time. Exits 3 with the reason on stderr where one is missing, 2 on wrong arguments.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${LUNAR_DEBIAN13_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lunar-calendar-debian13}
mirror=${LUNAR_DEBIAN_MIRROR:-http://deb.debian.org/debian}
say() { printf '[debian13-root] %s\n' "$*" >&2; }
unavailable() { say "$*"; exit 3; }
usage() {
    echo "usage: $0 [--bind DIR]... -- COMMAND [ARG...] | $0 --prepare | $0 --check | $0 --key" >&2
    exit 2
}

# What goes into the root, and so into its key: the packages of the lists that run in it, named as
# Debian 13 names them (scripts/deps.sh --names), and git, which the build and the reproducibility
# checks read the checkout with. wine32 is of the i386 architecture: the root has both.
suite=trixie
architectures=(amd64 i386)
purposes=(build preview test package windows-x86_64 windows-i686 wine wine32 uia)
extra=(git)
# Without recommendations, manual pages and documents other than the copyright files (which the
# Windows release notices read); the settings that keep them out are removed at the end, so that a
# package installed later in the root is installed whole, as on any machine.
options=(--variant=apt --architectures="$(IFS=,; echo "${architectures[*]}")"
    --aptopt='APT::Install-Recommends "false"'
    --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*'
    --dpkgopt='path-include=/usr/share/doc/*/copyright'
    --customize-hook='rm -f "$1/etc/dpkg/dpkg.cfg.d/99mmdebstrap" "$1/etc/apt/apt.conf.d/99mmdebstrap"'
    --customize-hook='printf "127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n" >"$1/etc/hosts"')

# --- inside the namespaces (this script runs itself there) -------------------------------------
if [[ ${1:-} == --inside ]]; then
    folder=$2 run=$3 cwd=$4 count=$5
    shift 5
    binds=("${@:1:count}")
    shift "$count"
    # Loopback up, for the servers the suite starts and talks to (SIOCGIFFLAGS, SIOCSIFFLAGS).
    python3 -c 'import fcntl, socket, struct
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
flags = struct.unpack("16sH", fcntl.ioctl(s, 0x8913, struct.pack("16sH", b"lo", 0)))[1]
fcntl.ioctl(s, 0x8914, struct.pack("16sH", b"lo", flags | 1))'
    merged=$run/merged
    mount -t overlay overlay -o "lowerdir=$folder,upperdir=$run/upper,workdir=$run/work" "$merged"
    mount -t proc proc "$merged/proc"
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$merged/sys"
    mount --rbind /dev "$merged/dev"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$merged/dev/shm"
    for dir in "${binds[@]}"; do
        # The mount point is made, and its path resolved, inside the root: a symbolic link there
        # must not lead the bind anywhere but DIR's own path.
        chroot "$merged" mkdir -p -- "$dir"
        inside=$(chroot "$merged" realpath -e -- "$dir")
        [[ $inside == "$dir" ]] || { say "cannot bind $dir: in the root it leads to $inside"; exit 2; }
        mount --rbind -- "$dir" "$merged$dir"
    done
    environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
        LANG=C.UTF-8 LC_ALL=C.UTF-8)
    for variable in $(compgen -e); do
        [[ $variable == CI || $variable == LUNAR_* ]] && environment+=("$variable=${!variable}")
    done
    status=0
    chroot "$merged" /usr/bin/env -i -C "$cwd" "${environment[@]}" "$@" || status=$?
    exit "$status"
fi

binds=() action=run
while [[ $# -gt 0 ]]; do
    case $1 in
        --bind|--bind=*)
            if [[ $1 == --bind ]]; then
                [[ $# -ge 2 ]] || usage
                dir=$2; shift 2
            else
                dir=${1#--bind=}; shift
            fi
            [[ -d $dir ]] || { echo "no folder $dir to bind" >&2; exit 2; }
            dir=$(realpath -- "$dir")
            case $dir in
                /|/proc|/proc/*|/sys|/sys/*|/dev|/dev/*) echo "$dir is the root's own, not to be bound" >&2; exit 2 ;;
            esac
            binds+=("$dir")
            ;;
        --prepare|--check|--key)
            [[ $action == run && ${#binds[@]} -eq 0 && $# -eq 1 ]] || usage
            action=${1#--}; shift ;;
        --) shift; break ;;
        *) usage ;;
    esac
done
[[ $action != run || $# -gt 0 ]] || usage
# A folder inside another is bound after it, or the outer one would cover it.
if ((${#binds[@]} > 0)); then
    mapfile -t binds < <(printf '%s\n' "${binds[@]}" | sort -u)
fi
cwd=$(pwd -P)
if [[ $action == run ]]; then
    inside=0
    for dir in "${binds[@]}"; do [[ $cwd == "$dir" || $cwd == "$dir"/* ]] && inside=1; done
    ((inside)) || { echo "the current folder $cwd is not in the root: bind it, or a folder it lies in (--bind)" >&2; exit 2; }
fi

# --- the key -------------------------------------------------------------------------------------
listed=$(bash "$here/deps.sh" --names "$suite" "${purposes[@]}") ||
    { say "could not read the package lists (scripts/deps.sh --names $suite)"; exit 1; }
mapfile -t packages < <(printf '%s\n' $listed "${extra[@]}" | sort -u)
recipe=$(printf '%s\n' "suite $suite" "architectures ${architectures[*]}" "packages ${packages[*]}" \
    "options ${options[*]}")
key=$(sha256sum <<<"$recipe" | cut -c1-12)
if [[ $action == key ]]; then
    printf '%s\n%s\n' "$key" "$recipe"
    exit 0
fi
name=debian13-root-$key
tarball=$cache/$name.tar.zst
folder=$cache/$name

# --- what it needs -------------------------------------------------------------------------------
[[ $(id -u) == 0 ]] ||
    unavailable "making and entering the Debian 13 root needs root (mmdebstrap, chroot, mounts); this runs as $(id -un)"
namespaces=(--mount --pid --net --ipc)
said=$(unshare "${namespaces[@]}" --fork --propagation private true 2>&1) ||
    unavailable "this kernel or container lets no namespaces be made (unshare ${namespaces[*]}: $said)"
mkdir -p "$cache/runs" || unavailable "the cache folder $cache cannot be made"
# The runs' writes go to an overlay whose upper layer is in the cache folder: that must be a file
# system overlayfs takes as one, in a kernel that has it.
probe=$(mktemp -d "$cache/probe.XXXXXX")
mkdir "$probe/lower" "$probe/upper" "$probe/work" "$probe/merged"
if ! said=$(unshare --mount --propagation private -- mount -t overlay overlay \
    -o "lowerdir=$probe/lower,upperdir=$probe/upper,workdir=$probe/work" "$probe/merged" 2>&1); then
    rm -rf "$probe"
    unavailable "no overlay can be mounted over the cache folder $cache (${said:-mount -t overlay failed})"
fi
rm -rf "$probe"

complete() { [[ -f $folder/.lunar-root-key && $(cat "$folder/.lunar-root-key") == "$recipe" ]]; }

# Only the archive's own answer tells whether it is in reach; anything after that is a failure of
# the making.
archive_in_reach() {
    python3 - "$mirror/dists/$suite/InRelease" <<'EOF'
import sys, urllib.request
urllib.request.urlopen(sys.argv[1], timeout=30).read(1)
EOF
}

if [[ $action == check ]]; then
    complete || [[ -f $tarball ]] || archive_in_reach 2>/dev/null ||
        unavailable "no Debian 13 root is made here and the Debian archive is not in reach: $mirror/dists/$suite/InRelease did not answer"
    exit 0
fi
tools() {
    bash "$here/deps.sh" debian13-root >&2 ||
        unavailable "could not install what makes and enters the root (scripts/packages/debian13-root.txt)"
}
command -v python3 >/dev/null || tools

make_root() {
    if [[ ! -f $tarball ]]; then
        tools
        archive_in_reach 2>/dev/null ||
            unavailable "the Debian archive is not in reach: $mirror/dists/$suite/InRelease did not answer"
        say "making the Debian $suite root with the packages of ${purposes[*]} once, into $tarball (a few minutes)"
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
    # The tarball keeps times to the second: fontconfig takes the caches made inside for stale by
    # the nanoseconds lost, and each run would build them anew in every program's first start (a
    # tenth of a second, more with several at once). Built once here, they hold for every run.
    chroot "$unpacking" fc-cache --system-only || say "fc-cache failed: each run builds the font caches anew"
    printf '%s\n' "$recipe" >"$unpacking/.lunar-root-key"
    mv "$unpacking" "$folder"
    say "unpacked in $((SECONDS - started)) s: $(du -sh "$folder" | cut -f1)"
}

# Roots of other keys are no longer used by this checkout; one that a run is still in (it holds the
# root's lock) is left, and a later run removes it.
remove_others() {
    local other
    for other in $(cd "$cache" && ls -d debian13-root-* | sed -n 's/^debian13-root-\([0-9a-f]\{12\}\).*/\1/p' | sort -u); do
        [[ $other != "$key" ]] || continue
        other=$cache/debian13-root-$other
        if (flock -xn 7 && rm -rf "$other" "$other".*) 7>>"$other.lock"; then
            say "removed the root of other package lists: $other"
        fi
    done
}

# Made once, by one run at a time; a run holds its root's lock (shared) for as long as it is in it.
exec 8>"$folder.lock"
flock -s 8
if ! complete; then
    flock -u 8
    exec 9>"$cache/debian13-root.lock"
    flock 9
    complete || make_root
    flock -u 9
    exec 9>&-
    flock -s 8
    complete || { say "the root $folder was removed by another run as it was made: run again"; exit 1; }
fi
remove_others
if [[ $action == prepare ]]; then
    say "Debian 13 root: $folder"
    echo "$folder"
    exit 0
fi

# --- the command, in namespaces of its own ------------------------------------------------------
# This run's upper layer, locked for as long as the run lasts; a layer no run holds is left over
# from a run that was killed, and is removed by the next.
exec 7>"$cache/runs/.lock"
flock 7
for old in "$cache"/runs/*/; do
    old=${old%/}
    [[ -d $old ]] || continue
    if [[ -f $old/lock ]]; then
        (flock -xn 6 && rm -rf "$old") 6<"$old/lock" || true
    else
        rm -rf "$old"
    fi
done
run=$(mktemp -d "$cache/runs/$key.XXXXXX")
mkdir "$run/upper" "$run/work" "$run/merged"
: >"$run/lock"
exec 6<"$run/lock"
flock -x 6
exec 7>&-

# unshare ignores SIGTERM while it waits and passes nothing on, so a signal to this script ends it
# with SIGKILL, and --kill-child ends the namespace's first process, with which the kernel ends
# every other one in it. setpriv's death signal does the same when this script is killed outright.
inner=""
end() {
    [[ -z $inner ]] || { kill -KILL "$inner" 2>/dev/null; wait "$inner" 2>/dev/null; } || true
    rm -rf "$run"
}
trap end EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
setpriv --pdeathsig KILL -- unshare "${namespaces[@]}" --fork --kill-child --propagation private -- \
    bash "$here/debian13-root.sh" --inside "$folder" "$run" "$cwd" "${#binds[@]}" "${binds[@]}" "$@" 6<&- 8>&- &
inner=$!
status=0
wait "$inner" || status=$?
inner=""
exit "$status"
