#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The Windows Installer package under Wine (tests/e2e/wine_installer.py) on a package the release
# tool makes here of small fixture files, the way build.sh makes the real one of the program's zip:
# installed per user, its shortcut and entry, repaired, replacing an older-labelled package,
# uninstalled without a trace. Starting the program needs the real one: packaging/windows/ci.sh
# runs the whole file on the real package.
#
#   bash tests/windows_installer.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR VERSION SITE
#
# Exits 1 if a case failed, 77 (skipped) when Wine, wixl, msitools or faketime are missing.
set -uo pipefail

(($# == 5)) || { echo "usage: $0 SOURCE_DIR BUILD_DIR SCRATCH_DIR VERSION SITE" >&2; exit 2; }
src=$1 scratch=$3 version=$4 site=$5
for tool in wixl:wixl msibuild:msitools msiinfo:msitools faketime:faketime; do
    command -v "${tool%%:*}" >/dev/null || { echo "SKIP: ${tool%%:*} not found (Debian package ${tool#*:})"; exit 77; }
done
[[ -x /usr/lib/wine/wine64 ]] || command -v wine64 >/dev/null || { echo "SKIP: wine64 is not installed"; exit 77; }
rm -rf -- "$scratch" && mkdir -p -- "$scratch/files" || exit 2

release=(/usr/bin/python3 "$src/packaging/windows/release")
printf 'MZ a fixture in the place of the program\n' >"$scratch/files/lunar-calendar.exe"
printf 'The notices of the fixture.\n' >"$scratch/files/notices.txt"
printf 'The sources of the fixture.\n' >"$scratch/files/sources.txt"
folder=lunar-calendar-$version
zip=$scratch/lunar-calendar-$version-windows-x86_64.zip
msi=${zip%.zip}.msi
"${release[@]}" archive --epoch 1300000000 --out "$zip" "$folder/lunar-calendar.exe=$scratch/files/lunar-calendar.exe" \
    "$folder/LICENSE.txt=$src/LICENSE" "$folder/THIRD-PARTY-NOTICES.txt=$scratch/files/notices.txt" \
    "$folder/SOURCES.txt=$scratch/files/sources.txt" || { echo "FAIL: the release tool made no zip"; exit 1; }
"${release[@]}" msi --wxs "$src/packaging/windows/lunar-calendar.wxs" --zip "$zip" --version "$version" \
    --arch x86_64 --site "$site" --icon "$src/app/icons/lunar-calendar.ico" --epoch 1300000000 --out "$msi" ||
    { echo "FAIL: the release tool made no package"; exit 1; }

# No X display: nothing here opens a window, and Wine then draws none on the suite's screen.
env -u DISPLAY LUNAR_MSI="$msi" LUNAR_ZIP="$zip" LUNAR_VERSION="$version" LUNAR_SITE="$site" \
    LUNAR_SCRATCH="$scratch/test" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m pytest "$src/tests/e2e/wine_installer.py" -m "not program"
