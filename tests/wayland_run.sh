#!/usr/bin/env bash
# Runs lunar-calendar, or any command, as a client of a private headless weston compositor.
#
#   bash tests/wayland_run.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR APPLICATION_ID
#       Starts the real program and follows its Wayland requests (WAYLAND_DEBUG): the window gets
#       its title and the application id as app_id, is configured at the designed client size
#       716x429 and shows a first frame; the program goes on running until it has read the
#       compositor's answer to that frame (the frame callback) and then ends on SIGTERM, without a
#       crash or a message. (Nothing outside the client can close a
#       Wayland window; wayland_tst closes it from inside and checks the exit status 0.)
#   bash tests/wayland_run.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR APPLICATION_ID -- COMMAND [ARGS...]
#       Runs COMMAND under the compositor and returns its status (used for the wayland_tst Qt test,
#       which checks the window from inside: size, title, a chosen day, closing).
#
# The compositor gets its own XDG_RUNTIME_DIR (mode 700) and socket, so it disturbs no other
# session; DISPLAY is removed from the client's environment so Qt cannot fall back to X11.
# Exits 77 (skipped) when weston or Qt's Wayland platform plugin (qt6-wayland) is missing.
set -uo pipefail

if (($# < 4)) || { (($# > 4)) && [[ $5 != -- || $# -lt 6 ]]; }; then
    echo "usage: $0 SOURCE_DIR BUILD_DIR SCRATCH_DIR APPLICATION_ID [-- COMMAND [ARGS...]]" >&2
    exit 2
fi
build=$2 scratch=$3 id=$4
shift 4
title='Лунный календарь посадок на март 2011'

command -v weston >/dev/null || { echo "SKIP: weston not found (install the Debian package weston)"; exit 77; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null)
if [[ -n $plugins && ! -e $plugins/platforms/libqwayland-generic.so ]]; then
    echo "SKIP: Qt's Wayland platform plugin is missing (install the Debian package qt6-wayland)"
    exit 77
fi

rm -rf -- "$scratch"
mkdir -p -- "$scratch"
# A short path: Wayland socket paths must fit in 108 bytes.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/lunar-wayland.XXXXXX") || exit 1
chmod 700 "$runtime"
socket=wayland-lunar-$$
weston_pid=""
cleanup() {
    if [[ -n $weston_pid ]]; then
        kill "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
    rm -rf -- "$runtime"
}
trap cleanup EXIT

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --no-config \
    --idle-time=0 --width=1280 --height=1024 --log="$scratch/weston.log" >/dev/null 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [[ -S $runtime/$socket ]] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -S $runtime/$socket ]]; then
    echo "FAIL: weston did not open its socket; its log:"
    cat "$scratch/weston.log"
    exit 1
fi

# The client's environment: only the private compositor is reachable.
client=(env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland)

if (($# > 0)); then
    shift # --
    "${client[@]}" "$@"
    exit $?
fi

# --- The real program --------------------------------------------------------------------------
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
log=$scratch/program.log
program=$build/lunar-calendar
[[ -x $program ]] || { echo "FAIL: $program is not built"; exit 1; }

# Without Qt's own decorations the window geometry the client sets is exactly its client area.
"${client[@]}" WAYLAND_DEBUG=client QT_WAYLAND_DISABLE_WINDOWDECORATION=1 "$program" >"$log" 2>&1 &
pid=$!
# The window is up once the first buffer is attached after the compositor's configure was acked.
for _ in $(seq 100); do
    sed -n '/ack_configure/,$p' "$log" | grep -q -- '-> wl_surface@[0-9]*\.attach(wl_buffer@' && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

requests=$(grep -- ' -> ' "$log")
grep -qF -- ".set_title(\"$title\")" <<<"$requests" || fail "the window did not get the title $title"
grep -qF -- ".set_app_id(\"$id\")" <<<"$requests" ||
    fail "the window's app_id is not $id: $(grep -o 'set_app_id([^)]*)' <<<"$requests")"
grep -qE -- 'xdg_surface@[0-9]+\.set_window_geometry\(0, 0, 716, 429\)' <<<"$requests" ||
    fail "the window is not 716x429: $(grep -o 'set_window_geometry([^)]*)' <<<"$requests" | tail -n 1)"
sed -n '/ack_configure/,$p' "$log" | grep -q -- '-> wl_surface@[0-9]*\.attach(wl_buffer@' ||
    fail "the window showed no frame"

# The program goes on after its first frame: the compositor answers the frame with the frame
# callback's done event, which the log shows once the program has dispatched it.
first_frame_answered() {
    sed -n '/ack_configure/,$p' "$log" | sed -n '/-> wl_surface@[0-9]*\.attach(wl_buffer@/,$p' |
        grep -q 'wl_callback@[0-9]*\.done('
}
for _ in $(seq 100); do
    first_frame_answered && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
first_frame_answered || fail "the program did not read the compositor's answer to its first frame"
if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    status=""
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; status=$?; break; }
        sleep 0.1
    done
    if [[ -z $status ]]; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        fail "the program did not end within 5 s of SIGTERM"
    elif [[ $status != 0 && $status != 143 ]]; then
        fail "the program ended with status $status after SIGTERM, not by the signal"
    fi
else
    wait "$pid"
    fail "the program ended by itself (status $?) while its window should be up"
fi

# Qt reports its problems on standard error, between the protocol lines.
messages=$(grep -v '^\[ *[0-9]*\.[0-9]*\] ' "$log" | grep -v '^ *$')
[[ -z $messages ]] || fail "the program printed:"$'\n'"$messages"

((failures == 0)) || { echo "$failures check(s) failed; the client's log is $log"; exit 1; }
echo "the program ran under weston: title, app_id $id, 716x429, first frame, ended by SIGTERM"
