#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# SiteAddress is a build setting: only a plain host name may be configured, and anything else
# stops the configuration with a message that says what is wrong.
# Usage: site_address.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0

bad_values=(
    "http://lunarcalendar.example"   # a scheme
    "lunarcalendar.example/about"    # a path
    "lunarcalendar.example:8080"     # a port
    "lunar calendar.example"         # a blank
    "-lunarcalendar.example"         # a label starting with a hyphen
    "lunarcalendar..example"         # an empty label
    "lunarcalendar.example;calc.exe" # a command separator
    "..\\..\\setup.exe"              # a path on Windows
    ""                               # nothing
)
i=0
for value in "${bad_values[@]}"; do
    i=$((i + 1))
    if cmake -S "$source_dir" -B "$scratch/bad$i" -G Ninja -DSiteAddress="$value" >"$scratch/bad$i.log" 2>&1; then
        echo "FAIL: '$value' was accepted"; failures=$((failures + 1))
    elif ! grep -q 'SiteAddress must be a plain host name' "$scratch/bad$i.log"; then
        echo "FAIL: '$value' failed without the message:"; tail -n 5 "$scratch/bad$i.log"; failures=$((failures + 1))
    else
        echo "ok: '$value' refused"
    fi
done

good=www.lunar-calendar.example
if cmake -S "$source_dir" -B "$scratch/good" -G Ninja -DSiteAddress="$good" -DLUNAR_BUILD_TESTS=OFF \
        -DLUNAR_BUILD_BENCH=OFF -DLUNAR_INSTALL_RULES=OFF >"$scratch/good.log" 2>&1 \
    && grep -q "SiteAddress\[\] = \"$good\"" "$scratch/good/generated/buildinfo.h"; then
    echo "ok: '$good' accepted and built in"
else
    echo "FAIL: '$good' was not accepted"; tail -n 5 "$scratch/good.log"; failures=$((failures + 1))
fi

echo "$failures failed"
[[ $failures == 0 ]]
