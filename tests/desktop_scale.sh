#!/usr/bin/env bash
# The real program on a scaled X11 display: scaled by QT_SCALE_FACTOR (1.5 and 2) and, with
# QT_SCALE_FACTOR unset, by the screen's resolution (Xft.dpi 144 and 192, set with xrdb before the
# start). For each it checks with xwininfo that the client area is 716x429 times the scale (rounded)
# and that the frame is on the screen, moved from its designed place only as far as that needs;
# it saves a picture of the framed window into SCRATCH_DIR for a person to look at, and closes the
# window with Alt+F4, expecting exit status 0.
#
#   bash tests/desktop_scale.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
#
# On the screen of scripts/with-display.sh (1280x1024) a window scaled by 2 (1432x858 and its frame)
# is wider than the screen: there the frame must lie within the screen on every axis it fits in,
# and start at the screen's edge on the one it does not (the picture shows the part on the screen).
# The scale-2 cases are then repeated on a private 2560x2048 screen, where the whole window fits.
# Exits 1 if a check failed, 77 (skipped) without an X display or the X tools.
set -uo pipefail

if (($# < 3)); then
    echo "usage: $0 SOURCE_DIR BUILD_DIR SCRATCH_DIR" >&2
    exit 2
fi
src=$1 build=$2 scratch=$3
inner=${4:-}
title='Лунный календарь посадок на март 2011'
program=$build/lunar-calendar

[[ -n ${DISPLAY:-} ]] || { echo "SKIP: no X display (run the tests through scripts/with-display.sh)"; exit 77; }
for tool in xdotool:xdotool xwininfo:x11-utils xrdb:x11-xserver-utils import:imagemagick identify:imagemagick; do
    command -v "${tool%%:*}" >/dev/null || { echo "SKIP: ${tool%%:*} not found (install the Debian package ${tool#*:})"; exit 77; }
done
[[ -x $program ]] || { echo "FAIL: $program is not built"; exit 1; }

[[ -n $inner ]] || { rm -rf -- "$scratch"; }
mkdir -p -- "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The X resources are restored afterwards; the cases start from a display without Xft.dpi.
saved_resources=$(xrdb -query 2>/dev/null)
restore_resources() { printf '%s\n' "$saved_resources" | xrdb -nocpp -load 2>/dev/null; }
trap restore_resources EXIT
printf '%s\n' "$saved_resources" | grep -v '^Xft\.dpi:' | xrdb -nocpp -load

read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')

# geometry WINDOW -> "x y width height" of the window on the screen
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# run_case NAME SCALE [VAR=VALUE...]: starts the program with the given environment.
run_case() {
    local name=$1 scale=$2
    shift 2
    local expected_w expected_h
    read -r expected_w expected_h < <(awk -v s="$scale" 'BEGIN { printf "%d %d\n", 716 * s + 0.5, 429 * s + 0.5 }')
    echo "== $name: ${screen_w}x$screen_h screen, expecting a ${expected_w}x$expected_h client area"

    env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR \
        -u QT_ENABLE_HIGHDPI_SCALING -u QT_SCALE_FACTOR_ROUNDING_POLICY -u QT_QPA_PLATFORM \
        "$@" "$program" >"$scratch/$name.log" 2>&1 &
    local pid=$! window="" _
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
        [[ -n $window ]] && break
        sleep 0.1
    done
    if [[ -z $window ]]; then
        fail "$name: the window did not appear"
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return
    fi
    # Wait until the window manager and the program are done placing it.
    local frame before="" now
    for _ in $(seq 30); do
        sleep 0.2
        frame=$(xwininfo -id "$window" -children | awk '/Parent window id/ {print $4}')
        now="$(geometry "$window") / $(geometry "$frame")"
        [[ $now == "$before" ]] && break
        before=$now
    done

    local cx cy cw ch fx fy fw fh
    read -r cx cy cw ch < <(geometry "$window")
    read -r fx fy fw fh < <(geometry "$frame")
    echo "client ${cw}x$ch at $cx,$cy; frame ${fw}x$fh at $fx,$fy"
    [[ "${cw}x$ch" == "${expected_w}x$expected_h" ]] ||
        fail "$name: the client area is ${cw}x$ch, not ${expected_w}x$expected_h"
    # On each axis the frame keeps its designed place (268,195 scaled) if the frame fits there, is
    # moved just inside the screen's far edge if it fits only that way, and starts at the screen's
    # edge if it is longer than the screen. Scaled coordinates round to whole pixels: 2 px leeway.
    local axis start length limit designed target
    for axis in "x $fx $fw $screen_w 268" "y $fy $fh $screen_h 195"; do
        read -r axis start length limit designed <<<"$axis"
        designed=$(awk -v d="$designed" -v s="$scale" 'BEGIN { printf "%d\n", d * s + 0.5 }')
        if ((designed + length <= limit)); then
            target=$designed
        elif ((length <= limit)); then
            target=$((limit - length))
        else
            target=0
        fi
        ((length > limit || (start >= 0 && start + length <= limit))) ||
            fail "$name: the frame ($fx,$fy ${fw}x$fh) is not within the ${screen_w}x$screen_h screen along $axis"
        ((start >= target - 2 && start <= target + 2)) ||
            fail "$name: the frame starts at $axis=$start, not at $target (designed $designed, moved only as far as needed)"
    done

    # The X server hands out only what is on the screen: of a frame larger than the screen, the
    # picture shows the part that is.
    local shot=$scratch/$name.png source=(-window "$frame") vx vy vw vh
    if ((fw > screen_w || fh > screen_h)); then
        vx=$((fx < 0 ? 0 : fx)) vy=$((fy < 0 ? 0 : fy))
        vw=$(((fx + fw > screen_w ? screen_w : fx + fw) - vx)) vh=$(((fy + fh > screen_h ? screen_h : fy + fh) - vy))
        shot=$scratch/$name-visible-part.png
        source=(-window root -crop "${vw}x$vh+$vx+$vy" +repage)
    else
        vw=$fw vh=$fh
    fi
    import "${source[@]}" "$shot" 2>/dev/null || fail "$name: no screenshot"
    [[ $(identify -format '%wx%h' "$shot" 2>/dev/null) == "${vw}x$vh" ]] ||
        fail "$name: the screenshot is not ${vw}x$vh"

    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key --clearmodifiers alt+F4
    local status=""
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; status=$?; break; }
        sleep 0.1
    done
    if [[ -z $status ]]; then
        fail "$name: Alt+F4 did not close the window"
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    elif [[ $status != 0 ]]; then
        fail "$name: the program ended with status $status"
    fi
}

# run_dpi_case NAME DPI SCALE: the resolution comes from the X resource Xft.dpi.
run_dpi_case() {
    echo "Xft.dpi: $2" | xrdb -nocpp -merge
    run_case "$1" "$3"
    printf '%s\n' "$saved_resources" | grep -v '^Xft\.dpi:' | xrdb -nocpp -load
}

if [[ -z $inner ]]; then
    run_case factor-1.5 1.5 QT_SCALE_FACTOR=1.5
    run_case factor-2 2 QT_SCALE_FACTOR=2
    run_dpi_case dpi-144 144 1.5
    run_dpi_case dpi-192 192 2
    # The scale-2 cases once more on a screen that has room for them. A second X server can lose
    # the race for a display number to one started at the same moment: then it is tried again.
    for attempt in 1 2 3; do
        SCREEN_SIZE=2560x2048x24 bash "$src/scripts/with-display.sh" \
            bash "${BASH_SOURCE[0]}" "$src" "$build" "$scratch" large >"$scratch/large-screen.log" 2>&1
        status=$?
        grep -q '^with-display: Xvfb did not start' "$scratch/large-screen.log" || break
        sleep 1
    done
    grep -v '^dbus-daemon' "$scratch/large-screen.log"
    ((status == 0)) || fail "the scale-2 cases on the 2560x2048 screen failed"
else
    run_case large-factor-2 2 QT_SCALE_FACTOR=2
    run_dpi_case large-dpi-192 192 2
fi

((failures == 0)) || { echo "$failures check(s) failed; the pictures are in $scratch"; exit 1; }
echo "all scale checks passed; the pictures are in $scratch"
