#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# scripts/debian13-root.sh without the Debian 13 root itself, which takes minutes and the archive
# to make: its arguments, its key, and its runs in namespaces, entered in a small root of this
# test's own (bash and a few tools of this machine, with their libraries) put in a cache folder of
# its own where the script looks for a made root. A run's writes go to its overlay and never to the
# root; the folders bound are the only ones the host sees written; nothing it started stays
# running and nothing it mounted stays mounted, whether the command ends, the script is stopped
# with SIGTERM, or it is killed outright (the next run then removes what it left in the cache).
#
#   bash tests/debian13_root.sh <source-dir> <build-dir> <scratch-dir>
#
# Exits 1 at the first case that went wrong, naming it; 77 where it cannot enter namespaces here
# (not root).
set -uo pipefail
(($# >= 3)) || { echo "usage: $0 <source-dir> <build-dir> <scratch-dir>" >&2; exit 2; }
src=$(cd -- "$1" && pwd) || exit 2
mkdir -p -- "$3" && scratch=$(cd -- "$3" && pwd -P) || exit 2
rm -rf -- "${scratch:?}"/* || exit 2

fail() { echo "FAIL: $*"; exit 1; }
ok() { echo "ok: $*"; }
script=$src/scripts/debian13-root.sh

# --- arguments: each wrong use ends with 2 and says what is wrong, before anything is made ------
mkdir -p "$scratch/work" "$scratch/other"
export LUNAR_DEBIAN13_CACHE=$scratch/cache
# No case may make a real root: the archive is out of reach for them all.
export LUNAR_DEBIAN_MIRROR=http://127.0.0.1:9/debian
wrong() { # NAME EXPECTED-WORDS ARGUMENTS...
    local name=$1 words=$2 said status
    shift 2
    said=$(cd "$scratch/work" && bash "$script" "$@" 2>&1)
    status=$?
    ((status == 2)) || fail "$name: exited $status, not 2; it said: $said"
    [[ $said == *"$words"* ]] || fail "$name: it did not say '$words'; it said: $said"
    [[ ! -e $LUNAR_DEBIAN13_CACHE ]] || fail "$name: the cache folder was made"
    ok "$name"
}
wrong "no arguments" "usage:"
wrong "no command after --" "usage:" --bind "$scratch/work" --
wrong "an unknown option" "usage:" --rebuild
wrong "two actions" "usage:" --check --prepare
wrong "an action with a command" "usage:" --prepare -- true
wrong "--bind without its folder" "usage:" --bind
wrong "a folder that is not there" "no folder $scratch/nowhere" --bind "$scratch/nowhere" -- true
wrong "the machine's whole file system" "not to be bound" --bind / -- true
wrong "the current folder outside every bound one" "the current folder $scratch/work is not in the root" \
    --bind "$scratch/other" -- true

# --- the key: what goes into the root, not how the lists are written -----------------------------
key_of() { bash "$1/scripts/debian13-root.sh" --key | head -n 1; }
copy() { # NAME: a copy of the scripts that make the key, with lists of its own to change
    rm -rf "$scratch/$1" && mkdir -p "$scratch/$1/scripts"
    cp -r "$src/scripts/deps.sh" "$src/scripts/debian13-root.sh" "$src/scripts/packages" "$scratch/$1/scripts/"
}
key=$(key_of "$src")
[[ $key =~ ^[0-9a-f]{12}$ ]] || fail "the key '$key' is not 12 hex digits"
copy same
[[ $(key_of "$scratch/same") == "$key" ]] || fail "a copy of the same lists elsewhere has another key"
recipe=$(bash "$script" --key | tail -n +2)
for word in "suite trixie" "architectures amd64 i386" " wine32:i386 " " git " " orca "; do
    [[ " $recipe " == *"$word"* ]] || fail "what goes into the root does not name '$word': $recipe"
done
ok "the key is a checksum of the suite, its architectures, the packages and the options ($key)"
key_after() { # NAME LIST TEXT: the key once TEXT is added to scripts/packages/LIST
    copy "$1"
    printf '%s\n' "$3" >>"$scratch/$1/scripts/packages/$2"
    key_of "$scratch/$1"
}
changed() { # WHAT LIST TEXT
    [[ $(key_after changed "$2" "$3") != "$key" ]] || fail "$1 in $2 did not change the key"
    ok "$1 changes the key"
}
kept() { # WHAT LIST TEXT
    [[ $(key_after kept "$2" "$3") == "$key" ]] || fail "$1 in $2 changed the key"
    ok "$1 keeps the key"
}
changed "a package added to a list the root holds" test.txt "hello"
changed "a package for Debian 13 only" build.txt "hello@trixie"
changed "a package for Debian 13 only, in the Windows list" windows-i686.txt "hello@trixie"
kept "a package for Debian 12 only" test.txt "hello@bookworm"
kept "a comment" test.txt "# hello"
kept "a package named twice" build.txt "cmake"
kept "a package of a list the root does not hold" bench.txt "hello"

# --- runs, in a small root of this test's own --------------------------------------------------
if [[ $(id -u) != 0 ]]; then
    echo "SKIP: entering the root needs root (namespaces, mounts); the arguments and the key were checked"
    exit 77
fi
# As nobody, from a copy nobody can read wherever the checkout lies.
open=$(mktemp -d /tmp/debian13-root-test.XXXXXX)
copy nobody && cp -r "$scratch/nobody/scripts" "$open/" && chmod -R a+rX "$open"
said=$(cd / && setpriv --reuid 65534 --regid 65534 --clear-groups bash "$open/scripts/debian13-root.sh" --check 2>&1)
status=$?
rm -rf "$open"
((status == 3)) && [[ $said == *"needs root"* ]] || fail "--check without root exited $status, not 3: $said"
ok "--check without root: 3, and why ($said)"

folder=$LUNAR_DEBIAN13_CACHE/debian13-root-$key
mkdir -p "$folder"/{usr/bin,usr/lib,usr/lib64,proc,sys,dev,tmp,root,etc}
for link in bin lib lib64 sbin; do ln -s "usr/${link/sbin/bin}" "$folder/$link"; done
ln -s bin "$folder/usr/sbin"
tools=(bash env mkdir realpath sleep cat touch ls cut sort tr)
for tool in "${tools[@]}"; do
    program=$(command -v "$tool") || fail "this machine has no $tool for the test's root"
    cp -L "$program" "$folder/usr/bin/"
    for library in $(ldd "$program" | grep -o '/[^ ]*'); do
        mkdir -p "$folder/usr$(dirname "${library#/usr}")"
        cp -L "$library" "$folder/usr${library#/usr}"
    done
done
# C.UTF-8, the language inside, is glibc's own.
[[ -d /usr/lib/locale/C.utf8 ]] && mkdir -p "$folder/usr/lib/locale" && cp -r /usr/lib/locale/C.utf8 "$folder/usr/lib/locale/"
printf '%s\n' "$recipe" >"$folder/.lunar-root-key"
# A symbolic link in the root where a bound folder would go, out of it to the root's /tmp.
mkdir -p "$scratch/linked" "$folder$scratch"
ln -s /tmp "$folder$scratch/linked"

# A root of other lists, and one of them that a run is in.
old=$LUNAR_DEBIAN13_CACHE/debian13-root-000000000000 used=$LUNAR_DEBIAN13_CACHE/debian13-root-111111111111
mkdir -p "$old" "$used" && touch "$old.tar.zst" "$used.tar.zst"
exec 9>"$used.lock"
flock -s 9

bash "$script" --check || fail "--check with the root made: exited $?, not 0"
[[ $(bash "$script" --prepare 2>/dev/null) == "$folder" ]] || fail "--prepare did not name the root made, $folder"
ok "--check and --prepare find the root made"
[[ ! -e $old && ! -e $old.tar.zst && -d $used && -f $used.tar.zst ]] ||
    fail "the root of other lists should be removed, and the one a run is in kept: $(ls "$LUNAR_DEBIAN13_CACHE")"
exec 9>&-
bash "$script" --prepare >/dev/null 2>&1
[[ ! -e $used && ! -e $used.tar.zst ]] || fail "the root of other lists was not removed once no run was in it"
ok "the roots of other lists are removed, each once no run is in it"

mounts() { grep -c -- "$LUNAR_DEBIAN13_CACHE\|$scratch/work" /proc/self/mountinfo; }
# A run that starts a process of its own and leaves it running; its number tells it apart here.
sleeper=$((600000 + RANDOM))
running() { grep -sqzx -- "$sleeper" /proc/[0-9]*/cmdline; }
# Should a case fail with the run's processes left, they are ended all the same: the sleeper, and
# the command that waits to be stopped.
leftovers() {
    local process
    for process in $(grep -slzx -e "$sleeper" -e "$((sleeper + 1))" /proc/[0-9]*/cmdline | cut -d/ -f3); do
        kill "$process" 2>/dev/null
    done
}
trap leftovers EXIT
inside='echo "$PWD $HOME"; env | cut -d= -f1 | sort | tr "\n" " " >env.txt
touch /usr/written written; sleep '$sleeper' & echo started >started; [[ ${LUNAR_TEST_WAIT:-} ]] && sleep '$((sleeper + 1))'; exit 7'
await() { # FILE: until the run inside has written it
    local i
    for i in $(seq 100); do [[ -f $1 ]] && return 0; sleep 0.1; done
    fail "the command in the root did not start within 10 s"
}
cd "$scratch/work" || exit 1

said=$(LUNAR_PROBE=1 OTHER_PROBE=1 bash "$script" --bind "$scratch/work" -- bash -c "$inside" 2>"$scratch/said")
status=$?
((status == 7)) || fail "a run's status is the command's: 7, not $status ($said $(cat "$scratch/said"))"
[[ $said == "$scratch/work /root" ]] || fail "the command ran in '$said', not the current folder with HOME /root"
read -ra seen <env.txt
[[ " ${seen[*]} " == *" LUNAR_PROBE "* && " ${seen[*]} " != *" OTHER_PROBE "* ]] ||
    fail "LUNAR_PROBE should be passed in and OTHER_PROBE not: the environment inside was ${seen[*]}"
for variable in "${seen[@]}"; do
    [[ $variable =~ ^(PATH|HOME|LANG|LC_ALL|CI|LUNAR_[A-Z0-9_]+|PWD|SHLVL|_)$ ]] ||
        fail "$variable came into the clean environment inside"
done
[[ -f written && ! -e $folder/usr/written ]] || fail "a write to the bound folder should reach it, and to /usr not the root"
running && fail "the process the command left running (sleep $sleeper) outlived the run"
[[ -z $(ls "$LUNAR_DEBIAN13_CACHE/runs") ]] || fail "the run's overlay stayed in the cache: $(ls "$LUNAR_DEBIAN13_CACHE/runs")"
ok "a run: the command's status, folder and environment, writes to the binds only, nothing left running or in the cache"

said=$(cd "$scratch/linked" 2>/dev/null; bash "$script" --bind "$scratch/work" --bind "$scratch/linked" -- true 2>&1)
status=$?
((status == 2)) && [[ $said == *"leads to /tmp"* ]] || fail "a bind through a link in the root: exited $status, not 2 ($said)"
ok "a folder whose place in the root is a link out of it is not bound ($said)"

# Stopped with SIGTERM, and killed outright; each time while the process inside is running.
for signal in TERM KILL; do
    rm -f started
    LUNAR_TEST_WAIT=1 bash "$script" --bind "$scratch/work" -- bash -c "$inside" >/dev/null 2>&1 &
    run=$!
    await started
    running || fail "the process inside is not seen from here"
    (($(mounts) == 0)) || fail "the run's mounts are seen outside its namespaces: $(grep -- "$LUNAR_DEBIAN13_CACHE" /proc/self/mountinfo)"
    kill -"$signal" "$run"
    { wait "$run"; } 2>/dev/null
    status=$?
    for i in $(seq 50); do running || break; sleep 0.1; done
    running && fail "after SIG$signal the process inside (sleep $sleeper) is still running"
    if [[ $signal == TERM ]]; then
        ((status == 143)) || fail "stopped with SIGTERM, the script exited $status, not 143"
        [[ -z $(ls "$LUNAR_DEBIAN13_CACHE/runs") ]] || fail "stopped with SIGTERM, the run's overlay stayed in the cache"
    else
        [[ -n $(ls "$LUNAR_DEBIAN13_CACHE/runs") ]] || fail "killed, the script can have removed nothing"
        bash "$script" --bind "$scratch/work" -- bash -c : || fail "the run after a killed one failed"
        [[ -z $(ls "$LUNAR_DEBIAN13_CACHE/runs") ]] ||
            fail "the run after a killed one did not remove what that left: $(ls "$LUNAR_DEBIAN13_CACHE/runs")"
    fi
    (($(mounts) == 0)) || fail "after SIG$signal a mount of the run is left: $(grep -- "$LUNAR_DEBIAN13_CACHE" /proc/self/mountinfo)"
    ok "a run stopped with SIG$signal: nothing left running or mounted, nor in the cache"
done
