#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# A build tree configured without the test suite (-DLUNAR_BUILD_TESTS=OFF), as on a machine
# that only builds the program:
#   - configuring runs no bash (CMake, the compiler, pkg-config and /bin/sh only);
#   - the project's home page follows SiteAddress;
#   - the tree has what scripts/run.sh builds, the program and its layout probe, and a plain
#     build makes the program but not the probe;
#   - every header of a layout file that a form includes is one Ninja knows uic writes, so that a
#     changed .ui file reaches the program in one build, not two.
# Usage: configure_without_tests.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
# Exits 77 (skipped) without strace.
set -uo pipefail
source_dir=$1 scratch=$3
command -v strace >/dev/null || { echo "SKIP: strace is missing (scripts/packages/test.txt)"; exit 77; }
rm -rf -- "$scratch" && mkdir -p -- "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

site=garden.example.org
tree=$scratch/tree
if ! strace -f -qq -e trace=execve -e signal=none -o "$scratch/execve.txt" \
        cmake -S "$source_dir" -B "$tree" -G Ninja -DLUNAR_BUILD_TESTS=OFF -DSiteAddress="$site" \
        >"$scratch/configure.log" 2>&1; then
    tail -n 20 "$scratch/configure.log"
    echo "FAIL: configuring without the tests failed"
    exit 1
fi

bash_runs=$(grep -E 'execve\("[^"]*/bash"' "$scratch/execve.txt")
[[ -z $bash_runs ]] && echo "ok: configuring ran no bash" || fail "configuring ran bash:"$'\n'"$bash_runs"

grep -qF "set(CPACK_DEBIAN_PACKAGE_HOMEPAGE \"http://$site\")" "$tree/CPackConfig.cmake" &&
    echo "ok: the package's home page is http://$site" ||
    fail "the package's home page is not http://$site: $(grep HOMEPAGE "$tree/CPackConfig.cmake")"

targets=$(ninja -C "$tree" -t targets all 2>&1)
for target in lunar-calendar layout-probe; do
    grep -q "^$target:" <<<"$targets" && echo "ok: the tree can build $target" || fail "the tree has no target $target"
done
everything=$(ninja -C "$tree" -t query all 2>&1)
grep -qw lunar-calendar <<<"$everything" && ! grep -qw layout-probe <<<"$everything" &&
    echo "ok: a plain build makes the program and not the probe" ||
    fail "a plain build makes:"$'\n'"$everything"

# Ninja learns a form's headers from the compiler only after the compile; a header it does not know
# as the output of a step is taken as it was before uic ran, so the form is compiled a build late.
made=$(ninja -C "$tree" -t query lunarcore_autogen 2>&1)
for form in "$source_dir"/forms/*.cpp; do
    for header in $(sed -n 's/^#include "\(.*ui_[^"]*\.h\)"$/\1/p' "$form"); do
        grep -qxF "    lunarcore_autogen/include/$header" <<<"$made" &&
            echo "ok: $(basename "$form") includes $header, which Ninja knows uic writes" ||
            fail "$(basename "$form") includes $header, which no build step is known to write: a change to its .ui file would reach the program only a build later"
    done
done

echo "$failures failed"
[[ $failures == 0 ]]
