#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Draws the program's window on a virtual screen, chooses a day and saves a picture of it:
#   screenshot.sh OUTPUT.png [DAY]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
output=$(realpath -m "${1:?usage: screenshot.sh OUTPUT.png [DAY]}")

LUNAR_PROGRAM=$build/lunar-calendar LUNAR_PROBE=$build/layout-probe \
    exec bash "$root/scripts/with-display.sh" /usr/bin/python3 "$root/scripts/pictures.py" --day "${2:-5}" "$output"
