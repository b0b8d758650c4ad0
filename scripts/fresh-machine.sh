#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The README's two commands as a newcomer meets them, on a fresh Debian machine: a throwaway root
# of the Debian SUITE made by mmdebstrap with nothing but git and ca-certificates, this checkout's
# last commit cloned into it, and there `./scripts/run.sh`, then `CI=true ./scripts/test.sh`, each
# installing what it needs from the Debian archive. A package the lists forget because the
# developer's own machine happens to have it shows up here as a failure.
#
#   sudo scripts/fresh-machine.sh SUITE [COMMAND...]     SUITE: bookworm (12) or trixie (13)
#
# COMMAND, run in the clone instead of the two commands, lets one of them be tried alone, e.g.
# `scripts/fresh-machine.sh trixie ./scripts/test.sh -L unit`. Each run makes its root afresh
# (about a minute) in a folder under ${TMPDIR:-/var/tmp}, and removes it at the end; the commands'
# logs and the test results are copied out first, into fresh-machine-SUITE/ in the current folder.
# The root has the host's network (apt-get needs the archive) and mount, PID and IPC namespaces of
# its own, so nothing it mounts or starts outlives it.
#
# Needs root, the kernel's namespaces and the Debian archive. Exits with the last command's status,
# 3 where it cannot run here, 2 on wrong arguments.
set -euo pipefail

mirror=${LUNAR_DEBIAN_MIRROR:-http://deb.debian.org/debian}
say() { printf '[fresh-machine] %s\n' "$*" >&2; }

if [[ ${1:-} == --inside ]]; then
    folder=$2
    shift 2
    # The root a mount of its own, as a machine's is: a namespace made inside then starts from it.
    mount --bind "$folder" "$folder"
    mount -t proc proc "$folder/proc"
    mount --rbind /sys "$folder/sys"
    mount --rbind /dev "$folder/dev"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$folder/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$folder/tmp"
    cp /etc/resolv.conf "$folder/etc/resolv.conf"
    status=0
    chroot "$folder" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM=dumb bash -c 'cd /root/lunar-calendar && "$@"' bash "$@" || status=$?
    exit "$status"
fi

(($# >= 1)) && [[ $1 =~ ^[a-z]+$ ]] || { echo "usage: $0 SUITE [COMMAND...]" >&2; exit 2; }
suite=$1
shift
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $(id -u) == 0 ]] || { say "making and entering a root needs root (mmdebstrap, chroot, mounts)"; exit 3; }
unshare --mount --pid --ipc --fork true 2>/dev/null || { say "this kernel lets no namespaces be made"; exit 3; }
command -v mmdebstrap >/dev/null || { say "mmdebstrap is missing (apt-get install mmdebstrap)"; exit 3; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-$suite.XXXXXX")
inner=""
end() {
    [[ -z $inner ]] || { kill -KILL "$inner" 2>/dev/null; wait "$inner" 2>/dev/null; } || true
    rm -rf "$work"
}
trap end EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

say "making a fresh Debian $suite root with git and ca-certificates in $work"
started=$SECONDS
mmdebstrap --quiet --variant=apt --include=git,ca-certificates "$suite" "$work/root" "$mirror" ||
    { say "mmdebstrap failed"; exit 3; }
say "made in $((SECONDS - started)) s; cloning $(git -C "$checkout" rev-parse --short HEAD) into it"
git clone --quiet --no-local "$checkout" "$work/root/root/lunar-calendar"

commands=("$@")
if ((${#commands[@]} == 0)); then
    commands=(bash -c './scripts/run.sh && CI=true ./scripts/test.sh')
fi
setpriv --pdeathsig KILL -- unshare --mount --pid --ipc --fork --kill-child --propagation private -- \
    bash "$checkout/scripts/fresh-machine.sh" --inside "$work/root" "${commands[@]}" &
inner=$!
status=0
wait "$inner" || status=$?
inner=""
out=$PWD/fresh-machine-$suite
rm -rf "$out" && mkdir -p "$out"
clone=$work/root/root/lunar-calendar
cp "$clone"/build/test-results.xml "$clone"/build/preview.png "$out/" 2>/dev/null || true
[[ -d $clone/build/tests/scratch ]] && cp -r "$clone/build/tests/scratch" "$out/"
say "ended with status $status after $((SECONDS - started)) s; results in $out"
exit "$status"
