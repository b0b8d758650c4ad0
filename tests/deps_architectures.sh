#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# scripts/deps.sh with packages named with their architecture (wine32:i386), on a stand-in Debian:
# dpkg, dpkg-query and apt-get are small scripts here that keep the machine's architectures and
# installed packages in files and write down what they were asked. A list that names a package of
# an architecture dpkg does not install yet gets it added, once, with one line that says so, before
# the package lists are fetched; nothing else ever adds one. A name written for one Debian
# (NAME@SUITE) is that Debian's alone.
#
#   bash tests/deps_architectures.sh <source-dir> <build-dir> <scratch-dir>
#
# Exits 1 at the first case that went wrong, naming it.
set -uo pipefail
# The cases ask for installs of their own; a caller's LUNAR_NO_INSTALL would turn them all off.
unset LUNAR_NO_INSTALL

(($# >= 3)) || { echo "usage: $0 <source-dir> <build-dir> <scratch-dir>" >&2; exit 2; }
src=$(cd -- "$1" && pwd) || exit 2
mkdir -p -- "$3" && scratch=$(cd -- "$3" && pwd) || exit 2
rm -rf -- "${scratch:?}"/* || exit 2

# deps.sh finds its lists beside itself: a copy of it with lists of this test's own.
mkdir -p "$scratch/scripts/packages" "$scratch/bin"
cp "$src/scripts/deps.sh" "$scratch/scripts/"
printf '# 32-bit Wine and a font\nwine32:i386 fonts-wine\n' >"$scratch/scripts/packages/foreign.txt"
printf 'xvfb libc6\n' >"$scratch/scripts/packages/plain.txt"
printf '# renamed in Debian 13\ncmake libfoo1@bookworm libfoo1t64@trixie cmake\nhello@nosuchsuite xvfb\n' \
    >"$scratch/scripts/packages/suites.txt"

cat >"$scratch/bin/dpkg" <<'EOF'
#!/bin/bash
case $1 in
    --print-architecture) echo amd64 ;;
    --print-foreign-architectures) cat "$STATE/foreign" ;;
    --add-architecture) echo "dpkg $*" >>"$STATE/log"; echo "$2" >>"$STATE/foreign" ;;
    *) exit 2 ;;
esac
EOF
# What dpkg-query -W -f='${Package} ${Architecture} ${Status}\n' prints: the installed packages
# matching the names asked for, with or without their architecture.
cat >"$scratch/bin/dpkg-query" <<'EOF'
#!/bin/bash
shift 2
[[ $1 == -- ]] && shift
for wanted in "$@"; do
    while read -r name architecture; do
        [[ $wanted == "$name" || $wanted == "$name:$architecture" ]] &&
            echo "$name $architecture install ok installed"
    done <"$STATE/installed"
done
EOF
cat >"$scratch/bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$STATE/log"
EOF
# deps.sh goes through sudo when not root; here it is root.
printf '#!/bin/bash\necho 0\n' >"$scratch/bin/id"
chmod +x "$scratch"/bin/*

# --- the cases: name | foreign architectures | installed (name:arch) | arguments | expected -------
# 'expected' is what the log and the output must show, in order, each separated by ';'; 'never'
# lines must not appear at all.
run_case() {
    local name=$1 foreign=$2 installed=$3 arguments=$4 status=$5 expected=$6 never=$7
    export STATE=$scratch/state
    rm -rf "$STATE" && mkdir "$STATE" && : >"$STATE/log"
    printf '%s\n' $foreign >"$STATE/foreign"
    printf '%s\n' $installed | tr ':' ' ' >"$STATE/installed"
    local said actual
    # shellcheck disable=SC2086
    said=$(PATH=$scratch/bin:$PATH bash "$scratch/scripts/deps.sh" $arguments 2>&1)
    actual=$?
    local seen
    seen=$(printf '%s\n%s\n' "$said" "$(cat "$STATE/log")")
    if [[ $actual != "$status" ]]; then
        echo "FAIL: $name: deps.sh exited $actual, not $status; it said:"; echo "$said"; exit 1
    fi
    local line rest=$seen
    IFS=';' read -ra lines <<<"$expected"
    for line in "${lines[@]}"; do
        [[ -z $line ]] && continue
        if [[ $rest != *"$line"* ]]; then
            echo "FAIL: $name: '$line' is not there (in this order); deps.sh and the stand-ins said:"
            echo "$seen"; exit 1
        fi
        rest=${rest#*"$line"}
    done
    IFS=';' read -ra lines <<<"$never"
    for line in "${lines[@]}"; do
        [[ -n $line && $seen == *"$line"* ]] || continue
        echo "FAIL: $name: '$line' should not be there; deps.sh and the stand-ins said:"; echo "$seen"; exit 1
    done
    echo "ok: $name"
}

added='deps.sh: adding the i386 architecture to dpkg (dpkg --add-architecture), for wine32:i386'
run_case "i386 added once, before the package lists are fetched" "" "" "foreign" 0 \
    "$added;dpkg --add-architecture i386;apt-get -o DPkg::Lock::Timeout=600 update;install -y -qq --no-install-recommends wine32:i386 fonts-wine" \
    ""
run_case "i386 already there: installed without adding it" "i386" "" "foreign" 0 \
    "install -y -qq --no-install-recommends wine32:i386 fonts-wine" "adding the;dpkg --add-architecture"
run_case "wine32:i386 installed: nothing to do" "i386" "wine32:i386 fonts-wine:all" "foreign" 0 "" \
    "adding the;apt-get"
run_case "wine32 of another architecture is not wine32:i386" "i386" "wine32:amd64 fonts-wine:all" "foreign" 0 \
    "install -y -qq --no-install-recommends wine32:i386" "adding the;fonts-wine"
run_case "a plain name is the machine's own architecture's" "i386" "xvfb:amd64 libc6:i386" "plain" 0 \
    "install -y -qq --no-install-recommends libc6" "xvfb;adding the"
run_case "a plain list never adds an architecture" "" "" "plain" 0 "install -y -qq --no-install-recommends xvfb libc6" \
    "adding the;dpkg --add-architecture"
run_case "--check names wine32:i386 and changes nothing" "" "" "--check foreign" 3 "wine32:i386;fonts-wine" \
    "adding the;dpkg --add-architecture;apt-get"
run_case "--no-install changes nothing" "" "" "--no-install foreign" 0 "missing, not installed" \
    "adding the;dpkg --add-architecture;apt-get"
run_case "a name of another Debian is neither asked for nor installed" "" "" "suites" 0 \
    "install -y -qq --no-install-recommends" "hello;@"

for suite in bookworm trixie; do
    said=$(bash "$scratch/scripts/deps.sh" --names "$suite" suites 2>&1)
    expected=$(printf 'cmake\n%s\nxvfb' "$([[ $suite == bookworm ]] && echo libfoo1 || echo libfoo1t64)")
    [[ $said == "$expected" ]] || { echo "FAIL: --names $suite printed:"; echo "$said"; echo "not:"; echo "$expected"; exit 1; }
    echo "ok: --names $suite: each package of that Debian once, without its suite"
done
