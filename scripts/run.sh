#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Installs what is missing, builds the program and starts it. Only the program is built, not the
# test suite (scripts/test.sh builds that).
# Without a display it says so and writes a picture of the window instead: only then does it
# install the virtual X screen and the tools that take the picture (scripts/packages/preview.txt)
# and build the program's layout probe, which tells the picture where to click.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/deps.sh" build
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --target lunar-calendar

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    preview="$build/preview.png"
    echo "There is no display here (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot be shown."
    echo "Drawing it on a virtual screen instead..."
    bash "$root/scripts/deps.sh" preview
    cmake --build "$build" --target layout-probe
    bash "$root/scripts/screenshot.sh" "$preview"
    echo "A picture of the window is in $preview"
    exit 0
fi
exec "$build/lunar-calendar"
