#!/usr/bin/env bash
# Tests the Windows program as a user would, under Wine (64-bit) on a private X screen: it starts
# with its title and client size, a click on a day shows that day's advice, "?" opens the About
# dialog, a click on the web address reaches the browser through ShellExecuteA, Escape leaves the
# dialog open, Alt+F4 closes the dialog and then the program, which ends with status 0.
# The static checks of check-exe.sh come first. A 32-bit program gets the static checks only:
# running it needs 32-bit Wine, which this test does not install.
#
#   packaging/windows/test-wine.sh [--arch x86_64|i686] [--exe FILE] [--out DIR] [--site HOST]
#
# --exe   the program (default: build-windows-<arch>/lunar-calendar.exe, made by build.sh)
# --out   where screenshots and logs go (default: wine-test beside the program)
# --site  the web address the program was built with (default: read from build.sh's build tree,
#         else lunarcalendar.example)
# Prints ok/FAIL per check and exits 1 if any failed.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
arch=x86_64 exe="" out="" site=""
usage() { echo "usage: $0 [--arch x86_64|i686] [--exe FILE] [--out DIR] [--site HOST]" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
    case $1 in
        --arch|--exe|--out|--site)
            [[ $# -ge 2 ]] || usage
            declare "${1#--}=$2"; shift 2 ;;
        --arch=*|--exe=*|--out=*|--site=*)
            option=${1%%=*}; declare "${option#--}=${1#*=}"; shift ;;
        *) usage ;;
    esac
done
case $arch in x86_64|i686) ;; *) echo "unsupported architecture: $arch" >&2; exit 2 ;; esac
exe=${exe:-$root/build-windows-$arch/lunar-calendar.exe}
if [[ ! -f $exe ]]; then
    hint=packaging/windows/build.sh
    [[ $arch == i686 ]] && hint+=" --arch i686"
    echo "no program at $exe: build it first with $hint" >&2
    exit 1
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
if [[ -z $site ]]; then
    site=$(sed -n 's/^SiteAddress:STRING=//p' "$(dirname "$exe")/cmake/CMakeCache.txt" 2>/dev/null)
    site=${site:-lunarcalendar.example}
fi
out=${out:-$(dirname "$exe")/wine-test}

if [[ -z ${LUNAR_WINE_INSIDE:-} ]]; then
    # --- outside the display: tools and the static checks -----------------------------------
    debarch=${arch//_/-}
    packages=("binutils-mingw-w64-$debarch" icoutils)
    # wine64 only, never wine32: without its recommendations it pulls in no 32-bit part.
    # fonts-wine carries Tahoma, the face behind Wine's message font.
    [[ $arch == x86_64 ]] && packages+=(wine64 fonts-wine xvfb xauth openbox dbus xdotool x11-utils imagemagick)
    bash "$root/scripts/deps.sh" "${packages[@]}" || { echo "FAIL: could not install ${packages[*]}"; exit 1; }

    echo "static checks of $exe"
    bash "$here/check-exe.sh" --arch "$arch" "$exe"
    static=$?
    if [[ $arch == i686 ]]; then
        echo "SKIP: the 32-bit program is not started: that needs 32-bit Wine (wine32), which is not installed"
        exit "$static"
    fi
    mkdir -p "$out" || exit 1
    out=$(cd "$out" && pwd)
    wineserver=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
    # The Wine prefix and the browser stand-in live in a scratch folder removed at the end,
    # with whatever Wine still runs there; the whole run gets 10 minutes at most.
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/lunar-wine.XXXXXX")
    trap 'WINEPREFIX="$scratch/prefix" "$wineserver" -k 2>/dev/null; rm -rf "$scratch"' EXIT
    LUNAR_WINE_INSIDE=$scratch timeout 600 bash "$root/scripts/with-display.sh" \
        bash "$here/test-wine.sh" --arch "$arch" --exe "$exe" --out "$out" --site "$site"
    running=$?
    [[ $running == 124 ]] && echo "FAIL: the run under Wine did not finish within 10 minutes"
    ((static == 0 && running == 0)) || exit 1
    exit 0
fi

# --- inside the display (scripts/with-display.sh): the program under Wine ---------------------
scratch=$LUNAR_WINE_INSIDE
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
[[ -x $wine ]] || { echo "FAIL: wine64 is not installed"; exit 1; }
for tool in xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

title='Лунный календарь посадок на март 2011'
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEARCH=win64
unset WINEDLLOVERRIDES
trap '[[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null; "$wineserver" -k 2>/dev/null' EXIT
rm -f "$out"/*.png "$out"/*.log

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# A fresh prefix, without the prompts to install Wine's .NET and HTML engines.
started=$SECONDS
WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i >"$out/wineboot.log" 2>&1
"$wineserver" -w
[[ -d $WINEPREFIX/drive_c/windows/Fonts ]] || { echo "FAIL: wineboot did not create the prefix"; exit 1; }
# Wine's message font is "MS Shell Dlg", which Wine maps to its own Tahoma; Debian's wine64 does
# not find fonts-wine's copy by itself, so the prefix gets one (else Qt falls back to a serif
# face). Only the regular face: Wine draws the bold headings with broken strokes from
# tahomabd.ttf, and emboldens the regular face well.
[[ -f /usr/share/wine/fonts/tahoma.ttf ]] && cp /usr/share/wine/fonts/tahoma.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
echo "Wine prefix ready after $((SECONDS - started)) s"

# A browser stand-in, first on PATH: winebrowser hands http addresses to xdg-open.
mkdir -p "$scratch/bin"
cat >"$scratch/bin/xdg-open" <<'FAKE'
#!/bin/sh
printf '%s\n' "$*" >>"$BROWSER_LOG"
FAKE
chmod +x "$scratch/bin/xdg-open"
export BROWSER_LOG=$scratch/browser.log PATH=$scratch/bin:$PATH

# Window helpers; an empty window id never reaches xwininfo or import, which would wait for a
# click on a window instead.
size() { [[ -n $1 ]] && xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
origin() { [[ -n $1 ]] && xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}'; }
viewable() { [[ -n $1 && $(xwininfo -id "$1" 2>/dev/null) == *IsViewable* ]]; }
wait_gone() { for _ in $(seq 50); do viewable "$1" || return 0; sleep 0.1; done; return 1; }
# The X window showing the client area of the visible window titled NAME, WIDTHxHEIGHT big:
# the titled window itself when the window manager draws the frame, else (Wine drawing its own
# frame) the window of that size inside it. Prints the titled window when none has that size.
find_window() { # NAME WIDTHxHEIGHT SECONDS
    local ids id child
    for _ in $(seq $(( $3 * 5 ))); do
        ids=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)
        if [[ -n $ids ]]; then
            for id in $ids; do
                [[ $(size "$id") == "$2" ]] && { echo "$id"; return 0; }
                for child in $(xwininfo -id "$id" -tree 2>/dev/null | awk '/^ +0x/ {print $1}'); do
                    [[ $(size "$child") == "$2" ]] && { echo "$child"; return 0; }
                done
            done
            echo "${ids%%$'\n'*}"
            return 0
        fi
        sleep 0.2
    done
    return 1
}
click_at() { [[ -n $1 ]] && xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.5; }
shot() { [[ -n $1 ]] && import -window "$1" "$out/$2.png"; }
# The advice label: client x 176..713, y 52..427, less its border.
label_shot() { shot "$1" "$2" && convert "$out/$2.png" -crop 530x370+178+55 +repage "$out/label-$2.png"; }
same_picture() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
open_about() { click_at "$main" 702 25; find_window 'О программе' 336x240 10; }

"$wine" "$exe" >"$out/program.log" 2>&1 &
pid=$!
started=$SECONDS
main=$(find_window "$title" 716x429 60) || { echo "FAIL: no window titled '$title' within 60 s"; exit 1; }
pass "the main window is shown with the title '$title' (after $((SECONDS - started)) s)"
sleep 1
[[ $(size "$main") == 716x429 ]] && pass "client area 716x429" || fail "client area $(size "$main"), not 716x429"
label_shot "$main" start

# Rows start at client y 53 and are one line of the list's font high (14 pixels on Linux, more
# with Wine's fonts): y 56 is on day 1 with any font, y 112 on day 4 or 5.
click_at "$main" 40 112
label_shot "$main" other-day
same_picture "$out/label-start.png" "$out/label-other-day.png" &&
    fail "a click on another day left the advice as it was" || pass "a click on another day shows other advice"
click_at "$main" 40 56
label_shot "$main" day1
same_picture "$out/label-start.png" "$out/label-day1.png" &&
    pass "a click on day 1 shows the advice shown at start" || fail "day 1 shows other advice than at start"

if about=$(open_about); then
    pass "? opens the About dialog"
    sleep 1
    [[ $(size "$about") == 336x240 ]] && pass "dialog client area 336x240" || fail "dialog client area $(size "$about")"
    main_at=$(origin "$main") about_at=$(origin "$about")
    offset="$(( ${about_at%,*} - ${main_at%,*} )),$(( ${about_at#*,} - ${main_at#*,} ))"
    [[ $offset == "190,94" ]] && pass "dialog centred on the main window" ||
        fail "dialog client area at $offset from the main window's, not 190,94"
    shot "$about" about
    shot root screen-about

    # The key goes to the active window through XTEST, as a keyboard's would.
    xdotool windowactivate --sync "$about" 2>/dev/null; xdotool key Escape; sleep 0.5
    if viewable "$about"; then
        pass "Escape leaves the dialog open"
    else
        fail "Escape closed the dialog"
        # Open it again for the checks that follow.
        about=$(open_about) && sleep 1
    fi
fi
if [[ -n $about ]] && viewable "$about"; then
    click_at "$about" 30 63        # the web address, Label3 at client 16,56
    for _ in $(seq 50); do [[ -s $BROWSER_LOG ]] && break; sleep 0.2; done
    sleep 0.5
    cp "$BROWSER_LOG" "$out/xdg-open.log" 2>/dev/null
    arrived=$(cat "$BROWSER_LOG" 2>/dev/null)
    # Wine's winebrowser canonicalises the address and may add the root path's slash.
    if [[ $arrived == "http://$site" || $arrived == "http://$site/" ]]; then
        pass "the address reached the browser through ShellExecuteA: xdg-open got '$arrived'"
    else
        fail "xdg-open got '${arrived//$'\n'/ | }', not http://$site"
    fi
    viewable "$about" && pass "the dialog stays open after the address" || fail "the dialog closed after the address"

    xdotool windowactivate --sync "$about" 2>/dev/null; xdotool key alt+F4
    wait_gone "$about" && pass "Alt+F4 closes the dialog" || fail "Alt+F4 left the dialog open"
elif [[ -z $about ]]; then
    fail "? did not open a window titled 'О программе'"
fi

xdotool windowactivate --sync "$main" 2>/dev/null; xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    fail "Alt+F4 on the main window: the program still runs after 10 s"
else
    wait "$pid"; status=$?
    pid=""
    [[ $status == 0 ]] && pass "Alt+F4 closes the main window and the program ends with status 0" ||
        fail "the program ended with status $status"
fi

echo "screenshots and logs: $out"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
