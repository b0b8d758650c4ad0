#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Installs lunar-calendar from a build tree into a scratch DESTDIR and checks the desktop
# integration: the files and their places, the desktop entry and the AppStream metadata (through
# their validators), the icons, the manual page and the documents. Then configures a second tree
# with another application id and web address and checks that both reach the generated files.
#
#   bash tests/desktop_install.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR APPLICATION_ID SITE_ADDRESS VERSION PREFIX
#
# Exits 1 if a check failed, 77 (skipped) when a validator is not installed.
set -uo pipefail

if (($# != 7)); then
    echo "usage: $0 SOURCE_DIR BUILD_DIR SCRATCH_DIR APPLICATION_ID SITE_ADDRESS VERSION PREFIX" >&2
    exit 2
fi
src=$1 build=$2 scratch=$3 id=$4 site=$5 version=$6 prefix=$7
source "$src/tests/desktop_checks.sh"
require desktop-file-validate desktop-file-utils appstreamcli appstream man man-db

rm -rf -- "$scratch"
mkdir -p -- "$scratch"

echo "== cmake --install into a scratch DESTDIR"
if ! DESTDIR="$scratch/root" cmake --install "$build" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    echo "FAIL: cmake --install failed"
    exit 1
fi
check_layout "$scratch/root" "$prefix" "$id" "$site" "$version" "$src"

echo "== another application id and web address"
other_id=org.example.Garden.MoonCalendar
other_site=garden.example.org
if cmake -S "$src" -B "$scratch/other" -G Ninja -DLUNAR_BUILD_TESTS=OFF \
    -DApplicationId="$other_id" -DSiteAddress="$other_site" >"$scratch/other.log" 2>&1; then
    desktop=$scratch/other/packaging/$other_id.desktop
    metainfo=$scratch/other/packaging/$other_id.metainfo.xml
    if [[ -f $desktop && -f $metainfo ]]; then
        grep -qxF "Icon=$other_id" "$desktop" || fail "the desktop entry does not follow ApplicationId"
        grep -qF "<id>$other_id</id>" "$metainfo" && grep -qF ">$other_id.desktop</launchable>" "$metainfo" ||
            fail "the metainfo does not follow ApplicationId"
        grep -qF "<url type=\"homepage\">http://$other_site</url>" "$metainfo" ||
            fail "the metainfo's home page does not follow SiteAddress"
        said=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $said ]] || fail "desktop-file-validate: $said"
        report=$(appstreamcli validate --no-net "$metainfo" 2>&1)
        ! grep -qE '^(E|W):' <<<"$report" || fail "appstreamcli: $report"
    else
        fail "configuring with ApplicationId=$other_id did not generate $other_id.desktop and $other_id.metainfo.xml"
    fi
else
    cat "$scratch/other.log"
    fail "configuring with ApplicationId=$other_id failed"
fi

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all desktop installation checks passed"
