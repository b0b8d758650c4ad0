#!/usr/bin/env bash
# Starts the accessibility bus inside the test's D-Bus session and reads the program over AT-SPI.
# Usage: accessibility.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1 build_dir=$2 scratch=$3
[[ -n ${DISPLAY:-} && -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "SKIP: needs an X display and a session bus (scripts/with-display.sh)"; exit 77; }
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x $launcher ]] && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: at-spi2-core or python3-pyatspi is missing"; exit 77; }
rm -rf "$scratch" && mkdir -p "$scratch"
sed -n 's/^SiteAddress:STRING=//p' "$build_dir/CMakeCache.txt" >"$scratch/site"

# Qt finds the accessibility bus through org.a11y.Bus on the session bus; it must not be given
# AT_SPI_BUS_ADDRESS directly.
unset AT_SPI_BUS_ADDRESS
"$launcher" --launch-immediately >"$scratch/bus.log" 2>&1 &
launcher_pid=$!
trap 'kill $launcher_pid 2>/dev/null' EXIT
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done
/usr/bin/python3 "$source_dir/tests/accessibility_atspi.py" "$build_dir/lunar-calendar" "$scratch"
