#!/usr/bin/env bash
# The real program in a real X11 window, driven with xdotool as a user would: its designed place,
# a day chosen with the mouse, command-line arguments that change nothing, the About dialog with
# its web address, Alt+F4, and the exit status.
# Usage: program_x11.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1 build_dir=$2 scratch=$3
program="$build_dir/lunar-calendar"
title='Лунный календарь посадок на март 2011'

[[ -n ${DISPLAY:-} ]] || { echo "SKIP: no X display (run the tests through scripts/with-display.sh)"; exit 77; }
for tool in xdotool xwininfo import compare; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
site=$(sed -n 's/^SiteAddress:STRING=//p' "$build_dir/CMakeCache.txt")

rm -rf "$scratch" && mkdir -p "$scratch/bin"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# A browser stand-in, first on PATH: it only writes down what it was asked to open.
cat >"$scratch/bin/xdg-open" <<'FAKE'
#!/bin/sh
printf '%s\n' "$*" >>"$BROWSER_LOG"
FAKE
chmod +x "$scratch/bin/xdg-open"
export BROWSER_LOG="$scratch/browser.log" PATH="$scratch/bin:$PATH"

wait_window() { # NAME -> window id of the visible client window with exactly that title
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
viewable() { [[ $(xwininfo -id "$1" 2>/dev/null) == *IsViewable* ]]; }
wait_gone() { # WINDOW
    for _ in $(seq 50); do viewable "$1" || return 0; sleep 0.1; done
    return 1
}
frame_of() { xwininfo -id "$1" -children | awk '/Parent window id/ {print $4}'; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}'; }
size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
shot() { import -window "$1" "$2"; }
same_picture() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
finish() { # PID -> exit status
    local status
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$1" 2>/dev/null; then kill "$1"; wait "$1"; return 124; fi
    wait "$1"; status=$?
    return $status
}

# --- A plain start -------------------------------------------------------------------------
"$program" 2>"$scratch/stderr-plain.txt" &
pid=$!
main=$(wait_window "$title") || { echo "FAIL: the main window did not appear"; kill $pid; exit 1; }
sleep 0.5
frame=$(frame_of "$main")
[[ $(origin "$frame") == 268,195 ]] && pass "frame at 268,195" || fail "frame at $(origin "$frame"), not 268,195"
[[ $(size "$main") == 716x429 ]] && pass "client area 716x429" || fail "client area $(size "$main")"
shot "$main" "$scratch/start.png"
label_area='530x370+178+55'
convert "$scratch/start.png" -crop "$label_area" +repage "$scratch/label-day1.png"

icons=$(xprop -id "$main" _NET_WM_ICON)
grep -q 'Icon (16 x 16)' <<<"$icons" && pass "the window carries the program's icon" || fail "no 16x16 window icon"

# The rows start one pixel inside the list, below the 51-pixel heading, each as high as a line
# of the list's font (14 pixels with the test machine's default font).
row_height=14
click_at "$main" 40 $(( 53 + 3 * row_height + row_height / 2 ))
shot "$main" "$scratch/day4.png"
convert "$scratch/day4.png" -crop "$label_area" +repage "$scratch/label-day4.png"
same_picture "$scratch/label-day1.png" "$scratch/label-day4.png" && fail "a click on day 4 left the text as it was" || pass "a click on day 4 changed the text"
click_at "$main" 40 $(( 53 + row_height / 2 ))
shot "$main" "$scratch/day1.png"
convert "$scratch/day1.png" -crop "$label_area" +repage "$scratch/label-day1-again.png"
same_picture "$scratch/label-day1.png" "$scratch/label-day1-again.png" && pass "day 1 shows the text shown at start" || fail "day 1 shows another text than at start"

# --- The About dialog ------------------------------------------------------------------------
click_at "$main" 702 25
about=$(wait_window 'О программе') || fail "? did not open the About dialog"
if [[ -n ${about:-} ]]; then
    sleep 0.3
    [[ $(size "$about") == 336x240 ]] && pass "dialog 336x240" || fail "dialog $(size "$about")"
    expected="$(( 268 + (716 - 336) / 2 )),$(( 195 + (429 - 240) / 2 ))"
    [[ $(origin "$(frame_of "$about")") == "$expected" ]] && pass "dialog centred at $expected" || fail "dialog at $(origin "$(frame_of "$about")"), not $expected"
    xdotool key --window "$about" Escape; sleep 0.3
    viewable "$about" && pass "Escape leaves the dialog open" || fail "Escape closed the dialog"
    click_at "$about" 30 63
    for _ in $(seq 30); do [[ -s $BROWSER_LOG ]] && break; sleep 0.1; done
    [[ $(cat "$BROWSER_LOG" 2>/dev/null) == "http://$site" ]] && pass "the address went to the browser as http://$site" || fail "the browser got '$(cat "$BROWSER_LOG" 2>/dev/null)'"
    viewable "$about" && pass "the dialog stays open after the address" || fail "the dialog closed after the address"
    xdotool windowactivate --sync "$about" 2>/dev/null; xdotool key alt+F4
    wait_gone "$about" && pass "Alt+F4 closes the dialog" || fail "Alt+F4 left the dialog open"

    # Once more, closed with the close button of its title bar, the rightmost button there.
    click_at "$main" 702 25
    about=$(wait_window 'О программе') || fail "? did not open the About dialog a second time"
    sleep 0.3
    about_frame=$(frame_of "$about")
    frame_width=$(size "$about_frame"); frame_width=${frame_width%x*}
    click_at "$about_frame" $(( frame_width - 9 )) 9
    wait_gone "$about" && pass "the title-bar button closes the dialog" || fail "the title-bar button left the dialog open"
fi
xdotool windowactivate --sync "$main" 2>/dev/null; xdotool key alt+F4
finish $pid; status=$?
[[ $status == 0 ]] && pass "Alt+F4 on the main window ends the program with status 0" || fail "exit status $status"

# --- Arguments change nothing ----------------------------------------------------------------
printf '* { background: red; color: yellow; font-size: 30px; }\n' >"$scratch/red.qss"
"$program" -reverse -qwindowtitle 'Другое' -style windows -stylesheet "$scratch/red.qss" \
    -qwindowgeometry 200x100+0+0 -geometry 200x100+0+0 --help extra 2>"$scratch/stderr-args.txt" &
pid=$!
main=$(wait_window "$title") || { fail "with arguments the window did not appear under its own title"; kill $pid; }
if [[ -n ${main:-} ]]; then
    sleep 0.5
    [[ $(origin "$(frame_of "$main")") == 268,195 && $(size "$main") == 716x429 ]] && pass "arguments leave the place and size" || fail "with arguments: $(origin "$(frame_of "$main")") $(size "$main")"
    shot "$main" "$scratch/start-args.png"
    same_picture "$scratch/start.png" "$scratch/start-args.png" && pass "arguments change nothing shown" || fail "arguments changed the window (see start-args.png)"
    xdotool windowactivate --sync "$main" 2>/dev/null; xdotool key alt+F4
    finish $pid; status=$?
    [[ $status == 0 ]] || fail "exit status $status with arguments"
fi

# --- No display at all -----------------------------------------------------------------------
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >"$scratch/nodisplay.out" 2>"$scratch/nodisplay.err"
status=$?
if [[ $status == 1 ]] && grep -q 'no graphical display' "$scratch/nodisplay.err"; then
    pass "without a display it says so and exits 1"
else
    fail "without a display: status $status, '$(cat "$scratch/nodisplay.err")'"
fi

echo "$failures failed"
[[ $failures == 0 ]]
