#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Builds a release file twice from the same sources and requires the two to be the same, byte for
# byte: the Debian package, or the Windows program, its archive and its installer (with the static
# Qt for Windows that is cached on this machine). The two builds differ as two builders' would: in the folder
# (name and depth), umask, time zone, locale and clock: the second runs under faketime 75 hours
# ahead, so a time stamp of any resolution, a day's included, would differ. On a
# difference it says what differs, with diffoscope where it is installed.
#
#   bash tests/reproducible.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR deb|windows-x86_64|windows-i686
#
# The sources are the checkout's files as they are now (committed or not, without .git), so the
# time the files carry comes from packaging/changelog.in in both builds.
# Exits 1 if the files differ or a build failed, 77 (skipped) when a tool or, for Windows, the
# cached static Qt is missing.
set -uo pipefail

if (($# != 4)); then
    echo "usage: $0 SOURCE_DIR BUILD_DIR SCRATCH_DIR deb|windows-x86_64|windows-i686" >&2
    exit 2
fi
src=$1 scratch=$3 kind=$4
case $kind in
    deb)
        tools=(faketime dpkg-deb dpkg-buildflags dpkg-shlibdeps git)
        build_command=(bash packaging/build-deb.sh)
        files=("lunar-calendar_*.deb")
        ;;
    windows-x86_64|windows-i686)
        arch=${kind#windows-}
        tools=(faketime git "$arch-w64-mingw32-g++-posix")
        build_command=(bash packaging/windows/build.sh --arch "$arch" --cached-qt-only --out)
        files=(lunar-calendar.exe "lunar-calendar-*-windows-$arch.zip" "lunar-calendar-*-windows-$arch.msi")
        ;;
    *) echo "unknown kind: $kind" >&2; exit 2 ;;
esac
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
if [[ $kind == windows-* ]] && ! bash "$src/packaging/windows/build-qt.sh" --arch "$arch" --cached-only >/dev/null 2>&1; then
    echo "SKIP: no static Qt for Windows ($arch) is cached on this machine (packaging/windows/build.sh builds it)"
    exit 77
fi
rm -rf -- "$scratch"
mkdir -p -- "$scratch"

# The checkout's own files, tracked or new, none that git ignores (build folders).
copy_sources() { # DESTINATION
    mkdir -p -- "$1"
    git -C "$src" ls-files -z --cached --others --exclude-standard |
        (cd "$src" && tar --null --files-from=- --create) | tar --extract -C "$1"
}

# build NAME FOLDER UMASK TZ LOCALE [CLOCK]: the release files, built in a copy of the sources in
# FOLDER into SCRATCH/NAME, with the clock moved by CLOCK (faketime's offset, e.g. +75h).
build() {
    local name=$1 folder=$2 clock=()
    [[ -z ${6:-} ]] || clock=(faketime -f "$6")
    copy_sources "$folder"
    echo "== build $name: $folder, umask $3, TZ=$4, LANG=$5, clock ${6:-as it is}"
    if ! (cd "$folder" && umask "$3" && unset SOURCE_DATE_EPOCH LC_ALL &&
              export TZ="$4" LANG="$5" LANGUAGE="${5%%.*}" &&
              "${clock[@]}" "${build_command[@]}" "$scratch/$name" >"$scratch/$name.log" 2>&1); then
        tail -n 30 "$scratch/$name.log"
        echo "FAIL: build $name failed (its log: $scratch/$name.log)"
        exit 1
    fi
}

build one "$scratch/one/lunar-calendar" 0022 UTC C.UTF-8
build two "$scratch/two/a/much/deeper/folder/other-name" 0077 Asia/Kathmandu ru_RU.UTF-8 +75h

failures=0
shopt -s nullglob
for pattern in "${files[@]}"; do
    first=("$scratch"/one/$pattern) second=("$scratch"/two/$pattern)
    if [[ ${#first[@]} -ne 1 || ${#second[@]} -ne 1 ]]; then
        echo "FAIL: the builds did not each make one $pattern (${first[*]} | ${second[*]})"
        failures=$((failures + 1))
    elif cmp -s -- "${first[0]}" "${second[0]}"; then
        echo "ok: $(basename "${first[0]}") is the same in both builds, byte for byte: $(stat -c %s "${first[0]}")" \
            "bytes, sha256 $(sha256sum <"${first[0]}" | cut -c1-16)…"
    else
        echo "FAIL: the two builds gave different $(basename "${first[0]}"): ${first[0]} and ${second[0]}"
        failures=$((failures + 1))
        report=$scratch/diffoscope-$(basename "${first[0]}").txt
        if command -v diffoscope >/dev/null &&
            { diffoscope --text "$report" --max-report-size 200000 "${first[0]}" "${second[0]}" >/dev/null 2>&1; [[ -s $report ]]; }; then
            head -n 60 "$report"
            echo "(diffoscope's whole report: $report)"
        else
            cmp -l -- "${first[0]}" "${second[0]}" | head -n 10
        fi
    fi
done
exit $((failures > 0))
