#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Draws the calendar with its About dialog open in every desktop set-up of
# scripts/desktop-setup.sh and saves the pictures as docs/looks/<set-up>.png (and the calendar
# alone with large text, docs/looks/large-text-calendar.png), and the README's picture of the
# calendar as docs/screenshot.png:
#   scripts/pictures.sh [OUTPUT_DIR]        (default: docs/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$root/docs}")

if [[ -z ${PICTURES_INSIDE:-} ]]; then
    bash "$root/scripts/deps.sh" build test
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
    cmake --build "$build" --target lunar-calendar layout-probe
    # A screen with room for the calendar at 200 %.
    PICTURES_INSIDE=1 SCREEN_SIZE=2560x2048x24 exec bash "$root/scripts/with-display.sh" bash "$0" "$out"
fi

export LUNAR_PROGRAM=$build/lunar-calendar LUNAR_PROBE=$build/layout-probe
mkdir -p "$out/looks"
bash "$root/scripts/desktop-setup.sh" qt /usr/bin/python3 "$root/scripts/pictures.py" --day 5 "$out/screenshot.png"
for setup in $(bash "$root/scripts/desktop-setup.sh" --list); do
    bash "$root/scripts/desktop-setup.sh" "$setup" \
        /usr/bin/python3 "$root/scripts/pictures.py" --day 5 --about "$out/looks/$setup.png"
done
# With text at 200 % the About dialog covers the whole calendar: the calendar alone as well.
bash "$root/scripts/desktop-setup.sh" large-text \
    /usr/bin/python3 "$root/scripts/pictures.py" --day 5 "$out/looks/large-text-calendar.png"
