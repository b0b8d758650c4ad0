#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Builds the Debian package with packaging/build-deb.sh into a scratch folder, has lintian judge it
# (any error or warning fails; informational tags are shown), then checks the control fields, that
# apt can install it on this system (simulated: nothing changes), and, unpacked, the owners of its
# files, the hardened and stripped program, the changelog and every installed file (the same checks
# as desktop_install.sh, under /usr).
#
#   bash tests/package_deb.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR APPLICATION_ID SITE_ADDRESS VERSION
#
# The package's own build tree stays in SCRATCH_DIR/build, so a second run rebuilds only what changed.
# Exits 1 if a check failed, 77 (skipped) when a Debian tool is not installed.
set -uo pipefail

if (($# != 6)); then
    echo "usage: $0 SOURCE_DIR BUILD_DIR SCRATCH_DIR APPLICATION_ID SITE_ADDRESS VERSION" >&2
    exit 2
fi
src=$1 scratch=$3 id=$4 site=$5 version=$6
source "$src/tests/desktop_checks.sh"
require dpkg-deb dpkg dpkg-query dpkg dpkg-shlibdeps dpkg-dev dpkg-parsechangelog dpkg-dev lintian lintian apt-get apt \
    readelf binutils desktop-file-validate desktop-file-utils appstreamcli appstream man man-db

mkdir -p -- "$scratch"
rm -rf -- "$scratch/out" "$scratch/unpacked"

echo "== packaging/build-deb.sh"
if ! bash "$src/packaging/build-deb.sh" --build-dir "$scratch/build" "$scratch/out" \
    -- -DApplicationId="$id" -DSiteAddress="$site" >"$scratch/build-deb.log" 2>&1; then
    tail -n 40 "$scratch/build-deb.log"
    echo "FAIL: packaging/build-deb.sh failed"
    exit 1
fi
deb=$(tail -n 1 "$scratch/build-deb.log")
[[ $deb == "$scratch/out/lunar-calendar_${version}_"*.deb && -f $deb ]] || {
    echo "FAIL: build-deb.sh did not name a lunar-calendar_${version}_<arch>.deb in $scratch/out (it said: $deb)"
    exit 1
}

echo "== lintian $(basename "$deb")"
lintian_report=$(lintian --display-info --pedantic --tag-display-limit 0 "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$')
echo "${lintian_report:-(no tags)}"
! grep -qE '^(E|W):' <<<"$lintian_report" || fail "lintian reports errors or warnings"

echo "== control fields and file owners"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == lunar-calendar ]] || fail "Package is '$(field Package)', not lunar-calendar"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Section) == utils || $(field Section) == misc ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) == *'<'*'@'*'>' ]] || fail "Maintainer '$(field Maintainer)' has no address"
[[ $(field Homepage) == "http://$site" ]] || fail "Homepage is '$(field Homepage)', not http://$site"
# Computed from the program by dpkg-shlibdeps, so they carry versions, and named as this Debian
# names the libraries' packages: Debian 13's libqt6core6t64 (the 64-bit time rename) provides
# libqt6core6. So a library is found by what the packages of Depends are or provide, as dpkg
# records them here (dpkg-shlibdeps needed them installed).
depends=$(field Depends)
# names_of PACKAGE: the package's own name and every name it provides.
names_of() {
    echo "${1%%:*}"
    dpkg-query -W -f='${Provides}\n' "${1%%:*}" 2>/dev/null | tr ',' '\n' | sed 's/(.*//; s/:.*//; s/[[:space:]]//g'
}
# versioned_names_of DEPENDS: each name that a versioned alternative of the field is or provides.
versioned_names_of() {
    local alternative versioned='^([^ (]+) *\(>= [^)]+\)$'
    tr ',|' '\n\n' <<<"$1" | sed 's/^[[:space:]]*//' | while read -r alternative; do
        if [[ $alternative =~ $versioned ]]; then names_of "${BASH_REMATCH[1]}"; fi
    done
}
provided=$(versioned_names_of "$depends")
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6; do
    grep -qxF "$library" <<<"$provided" ||
        fail "Depends names no package that is or provides $library, with a version: $depends"
done
# Qt's Russian translation is built into the program: nothing to install beside it.
[[ $depends != *qt6-translations* ]] || fail "Depends names Qt's translations, which the program carries itself: $depends"
description=$(field Description)
[[ $(head -n 1 <<<"$description") == *"lunar planting calendar"* ]] || fail "the synopsis is '$(head -n 1 <<<"$description")'"
(($(wc -l <<<"$description") > 2)) || fail "the package has no extended description"
bad_entries=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" || $6 !~ /^\.\/usr\// { print }')
[[ -z $bad_entries ]] || fail "entries not owned by root or outside /usr:"$'\n'"$bad_entries"

echo "== apt-get install --simulate $(basename "$deb")"
# apt resolves the package's dependencies against this system's packages and archive as it would to
# install it, and changes nothing; it fails when one cannot be met.
if ! apt_output=$(apt-get install --simulate --quiet "$deb" 2>&1); then
    tail -n 20 <<<"$apt_output" | sed 's/^/    | /'
    fail "apt cannot install $(basename "$deb") on this system (apt-get install --simulate)"
fi

echo "== unpacked files"
dpkg-deb -x "$deb" "$scratch/unpacked" || { echo "FAIL: dpkg-deb -x failed"; exit 1; }
check_layout "$scratch/unpacked" /usr "$id" "$site" "$version" "$src"

program=$scratch/unpacked/usr/bin/lunar-calendar
if [[ -f $program ]]; then
    # What dh_strip leaves out of a program: its symbols, its debug information, the compilers' notes.
    unstripped=$(readelf -SW "$program" | grep -oE '\] \.(symtab|comment|debug_[a-z]+) ' | cut -d' ' -f2 | paste -sd ' ')
    [[ -z $unstripped ]] || fail "the program is not stripped as Debian strips programs: it has $unstripped"
    [[ $(readelf -hW "$program" | awk '/Type:/ { print $2 }') == DYN ]] || fail "the program is not position independent"
    readelf -lW "$program" | grep -q GNU_RELRO || fail "the program has no RELRO segment"
    dynamic=$(readelf -dW "$program")
    grep -qE 'BIND_NOW|Flags: NOW' <<<"$dynamic" || fail "the program is not linked with -z now"
    ! grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic" || fail "the program carries a library search path: $(grep -E 'R(UN)?PATH' <<<"$dynamic")"
fi

changelog=$scratch/unpacked/usr/share/doc/lunar-calendar/changelog.gz
if [[ -f $changelog ]]; then
    zcat "$changelog" >"$scratch/changelog"
    [[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>&1) == "$version" ]] ||
        fail "the changelog's newest entry is not $version: $(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>&1)"
    versions=$(dpkg-parsechangelog -l "$scratch/changelog" --all --format rfc822 2>&1 |
        sed -n 's/^Version: //p' | tr '\n' ' ')
    [[ $versions == "$version 1.0.2 1.0.1 1.0.0 " ]] || fail "the changelog's versions are: $versions"
fi
head -n 1 "$scratch/unpacked/usr/share/doc/lunar-calendar/copyright" 2>/dev/null |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable (DEP-5) format"
# Qt's translation, which the program carries, is named with its copyright and licence.
grep -qx 'Files: qtbase_ru.qm' "$scratch/unpacked/usr/share/doc/lunar-calendar/copyright" 2>/dev/null ||
    fail "the copyright file does not name Qt's translation qtbase_ru.qm, which the program carries"

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all package checks passed: $deb"
