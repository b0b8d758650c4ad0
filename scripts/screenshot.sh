#!/usr/bin/env bash
# Draws the program's window on a virtual screen, chooses a day and saves a picture of the window:
# screenshot.sh OUTPUT.png [DAY]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
output=$(realpath -m "${1:?usage: screenshot.sh OUTPUT.png [DAY]}")
day=${2:-5}

if [[ -z ${SCREENSHOT_INSIDE:-} ]]; then
    SCREENSHOT_INSIDE=1 exec bash "$root/scripts/with-display.sh" bash "$0" "$output" "$day"
fi

"$build/lunar-calendar" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=""
for _ in $(seq 100); do
    window=$(xdotool search --sync --onlyvisible --name '^Лунный календарь посадок на март 2011$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "screenshot: the window did not appear" >&2; exit 1; }
sleep 0.5
# The day list has the keyboard focus: Home chooses day 1, each Down the next day.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" Home
for (( i = 1; i < day; i++ )); do xdotool key --window "$window" Down; done
sleep 0.5
frame=$(xwininfo -id "$window" -children | awk '/Parent window id/ {print $4}')
import -window "$frame" "$output"
echo "saved $output"
