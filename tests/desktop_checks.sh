# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Checks shared by desktop_install.sh and package_deb.sh: what an installed lunar-calendar must look
# like under a prefix. Source this file; every check prints "FAIL: ..." and counts into $failures.
# Needs desktop-file-validate (desktop-file-utils), appstreamcli (appstream), man (man-db), gzip.

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# require TOOL PACKAGE...: exits 77 (skipped) when a tool is missing.
require() {
    while [[ $# -ge 2 ]]; do
        command -v "$1" >/dev/null 2>&1 || { echo "SKIP: $1 not found (install the Debian package $2)"; exit 77; }
        shift 2
    done
}

# Width and height of a PNG file from its IHDR chunk, as "WxH".
png_size() {
    od -An -tu1 -j 16 -N8 -- "$1" | awk '{ printf "%dx%d\n", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

# check_gzip FILE: a valid gzip stream made with -n -9 (no file name, no time stamp, best compression).
check_gzip() {
    local file=$1 header
    gzip -t -- "$file" 2>/dev/null || { fail "$file is not a valid gzip file"; return; }
    # Bytes 3..8: flags, four bytes of modification time, extra flags (2 = best compression).
    read -r -a header < <(od -An -tu1 -j 3 -N6 -- "$file")
    (( (header[0] & 8) == 0 )) || fail "$file stores the original file name (gzip without -n)"
    [[ "${header[*]:1:4}" == "0 0 0 0" ]] || fail "$file stores a time stamp (gzip without -n)"
    [[ ${header[5]} == 2 ]] || fail "$file is not compressed with gzip -9"
}

# check_layout ROOT PREFIX ID SITE VERSION SOURCE_DIR: the installed files under ROOT/PREFIX.
check_layout() {
    local root=$1 prefix=$2 id=$3 site=$4 version=$5 src=$6
    local base=$root$prefix
    local desktop=$base/share/applications/$id.desktop
    local metainfo=$base/share/metainfo/$id.metainfo.xml
    local man=$base/share/man/man1/lunar-calendar.1.gz
    local doc=$base/share/doc/lunar-calendar
    local sizes=(16 32 48 64 128 256) size

    # Exactly these files, nothing missing and nothing stray.
    local expected=(
        "$prefix/bin/lunar-calendar"
        "$prefix/share/applications/$id.desktop"
        "$prefix/share/metainfo/$id.metainfo.xml"
        "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
        "$prefix/share/man/man1/lunar-calendar.1.gz"
        "$prefix/share/doc/lunar-calendar/copyright"
        "$prefix/share/doc/lunar-calendar/changelog.gz"
    )
    for size in "${sizes[@]}"; do
        expected+=("$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")
    done
    local difference
    difference=$(diff <(printf '%s\n' "${expected[@]}" | sed 's|//*|/|g' | sort) \
        <(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\.||' | sort)) ||
        fail "installed files differ from the expected ones (< missing, > stray):"$'\n'"$difference"

    [[ -x $base/bin/lunar-calendar ]] || fail "bin/lunar-calendar is not executable"

    # Each PNG in the folder of its own size, and the images are the program's own.
    for size in "${sizes[@]}"; do
        local png=$base/share/icons/hicolor/${size}x$size/apps/$id.png
        [[ -f $png ]] || continue
        [[ $(png_size "$png") == "${size}x$size" ]] ||
            fail "$png is $(png_size "$png"), not ${size}x$size"
        cmp -s "$png" "$src/app/icons/lunar-calendar-$size.png" || fail "$png is not app/icons/lunar-calendar-$size.png"
    done
    local svg=$base/share/icons/hicolor/scalable/apps/$id.svg
    [[ ! -f $svg ]] || cmp -s "$svg" "$src/app/icons/lunar-calendar.svg" || fail "$svg is not app/icons/lunar-calendar.svg"

    # The desktop entry: the validator says nothing at all, not even a hint.
    if [[ -f $desktop ]]; then
        local said
        said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
        [[ -z $said ]] || fail "desktop-file-validate printed:"$'\n'"$said"
        local key
        for key in "Type=Application" "Name=Lunar Planting Calendar" "Name[ru]=Лунный календарь посадок" \
            "Exec=lunar-calendar" "Icon=$id" "Terminal=false" "Categories=Office;Calendar;"; do
            grep -qxF -- "$key" "$desktop" || fail "$id.desktop lacks the line $key"
        done
        grep -q '^Comment=.' "$desktop" && grep -q '^Comment\[ru\]=.' "$desktop" ||
            fail "$id.desktop lacks an English or a Russian Comment"
    fi

    # The AppStream metadata: no errors and no warnings; informational notes are shown, not failed.
    if [[ -f $metainfo ]]; then
        local report
        report=$(appstreamcli validate --no-net "$metainfo" 2>&1)
        echo "appstreamcli validate: $report"
        if grep -qE '^(E|W):' <<<"$report" || ! grep -q 'Validation was successful' <<<"$report"; then
            fail "appstreamcli found errors or warnings in $id.metainfo.xml"
        fi
        local element
        for element in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
            "<url type=\"homepage\">http://$site</url>" "<project_license>MIT</project_license>" \
            "<binary>lunar-calendar</binary>" "<name xml:lang=\"ru\">Лунный календарь посадок</name>" \
            '<content_rating type="oars-1.1"/>'; do
            grep -qF -- "$element" "$metainfo" || fail "$id.metainfo.xml lacks $element"
        done
        local releases
        releases=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | sed 's/<release version="\([^"]*\)" date="\([^"]*\)"/\1 \2/')
        [[ $releases == "$version 2011-02-16"$'\n''1.0.2 2011-02-15'$'\n''1.0.1 2011-02-03'$'\n''1.0.0 2011-01-30' ]] ||
            fail "$id.metainfo.xml releases are not $version, 1.0.2, 1.0.1, 1.0.0 with their dates:"$'\n'"$releases"
        ! grep -q '<screenshot' "$metainfo" || fail "$id.metainfo.xml names a screenshot"
    fi

    # Manual page and changelog, compressed reproducibly; the manual page renders without a warning.
    local gz
    for gz in "$man" "$doc/changelog.gz"; do
        [[ -f $gz ]] && check_gzip "$gz"
    done
    if [[ -f $man ]]; then
        local warnings
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "the manual page renders with warnings:"$'\n'"$warnings"
        zcat "$man" | grep -q "^lunar-calendar \\\\- " || fail "the manual page has no NAME line for lunar-calendar"
    fi
    [[ ! -f $doc/copyright ]] || cmp -s "$doc/copyright" "$src/packaging/copyright" ||
        fail "share/doc/lunar-calendar/copyright is not packaging/copyright"
}
