#!/usr/bin/env bash
# The promise to write nothing: a scripted session of the real program under strace, with a fresh
# empty HOME and XDG folders inside the scratch folder. Days are chosen with the keyboard and the
# mouse, the About dialog is opened with "?", its web address is clicked (a stand-in xdg-open
# first on PATH writes down what it was given), OK closes it and Alt+F4 ends the program. Then,
# counting only the lunar-calendar process itself (its threads, not the xdg-open it starts):
#  - no file is created or opened for writing, renamed, removed or linked outside the temporary
#    folder ($TMPDIR in the scratch folder) and /dev/shm;
#  - HOME and the XDG folders are still empty: no settings, no caches;
#  - the only sockets it connects to are the X display's, the session bus's and (with
#    accessibility on) the AT-SPI bus's; it binds, listens on and accepts none;
#  - the browser was handed exactly http://<SiteAddress>, once.
# Usage: quality_strace.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -uo pipefail
build_dir=$2 scratch=$3
site=$(sed -n 's/^SiteAddress:STRING=//p' "$build_dir/CMakeCache.txt")
program="$build_dir/lunar-calendar"
title='Лунный календарь посадок на март 2011'

[[ -n ${DISPLAY:-} ]] || { echo "SKIP: no X display (run the tests through scripts/with-display.sh)"; exit 77; }
for tool in strace xdotool xwininfo perl; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/packages-quality.txt)"; exit 77; }
done
[[ -x $program ]] || { echo "FAIL: $program is not built"; exit 1; }
[[ -n $site ]] || { echo "FAIL: no SiteAddress in $build_dir/CMakeCache.txt"; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"/{home,config,cache,data,state,tmp,cwd,bin,trace}
mkdir -m 700 "$scratch/runtime"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The browser stand-in writes down its arguments, one call a line.
cat >"$scratch/bin/xdg-open" <<'FAKE'
#!/bin/sh
printf '%s\n' "$*" >>"$BROWSER_LOG"
FAKE
chmod +x "$scratch/bin/xdg-open"

wait_window() { # TITLE -> id of the visible client window with exactly that title
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_gone() { # WINDOW
    for _ in $(seq 50); do xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0; sleep 0.1; done
    return 1
}
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# --- The session -----------------------------------------------------------------------------
# LeakSanitizer cannot work under ptrace; in a sanitizer build the other tests look for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(
    cd "$scratch/cwd" || exit 1
    exec env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
        XDG_DATA_HOME="$scratch/data" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime" \
        TMPDIR="$scratch/tmp" BROWSER_LOG="$scratch/browser.log" PATH="$scratch/bin:$PATH" \
        strace -ff -s 512 -o "$scratch/trace/t" -e trace=%file,%network,%process "$program"
) 2>"$scratch/stderr.txt" &
tracer=$!

main=$(wait_window "$title") || { echo "FAIL: the main window did not appear"; kill "$tracer"; cat "$scratch/stderr.txt"; exit 1; }
sleep 0.5
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key --window "$main" Home Down Down Down; sleep 0.2
click_at "$main" 40 $(( 53 + 6 * 14 + 7 ))
click_at "$main" 702 25
if about=$(wait_window 'О программе'); then
    sleep 0.3
    click_at "$about" 30 63
    for _ in $(seq 50); do [[ -s $scratch/browser.log ]] && break; sleep 0.1; done
    click_at "$about" 159 220
    wait_gone "$about" || fail "OK left the About dialog open"
else
    fail "? did not open the About dialog"
fi
xdotool windowactivate --sync "$main" 2>/dev/null; xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$tracer" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$tracer" 2>/dev/null; then
    fail "the program did not end after Alt+F4"
    kill "$tracer"
fi
wait "$tracer"
status=$?
[[ $status == 0 ]] && pass "the session ended with status 0" || fail "the program ended with status $status"

# --- What the trace shows --------------------------------------------------------------------
bus=${DBUS_SESSION_BUS_ADDRESS:-}
report=$(perl - "$scratch" "$program" "$bus" "$scratch/trace"/t.* <<'PERL'
use strict;
use warnings;
my ($scratch, $program, $bus, @files) = @ARGV;
my (%lines, %threads, %children);
for my $file (@files) {
    my ($pid) = $file =~ /\.(\d+)$/;
    open(my $in, '<', $file) or die "$file: $!";
    $lines{$pid} = [<$in>];
    for (@{$lines{$pid}}) {
        next unless /^(?:clone3?|fork|vfork)\((.*)\)\s+=\s+(\d+)/;
        my ($args, $child) = ($1, $2);
        if ($args =~ /CLONE_THREAD/) { $threads{$pid}{$child} = 1 } else { $children{$pid}{$child} = 1 }
    }
}
# The program's process: the first traced pid that executed it, and its threads (not its children).
my ($main) = grep { grep { /^execve\("\Q$program\E"/ && /= 0$/ } @{$lines{$_}} } sort { $a <=> $b } keys %lines;
die "the program's execve is not in the trace\n" unless defined $main;
my %ours = ($main => 1);
my @todo = ($main);
while (@todo) {
    my $pid = shift @todo;
    for my $tid (keys %{$threads{$pid} || {}}) { next if $ours{$tid}++; push @todo, $tid }
}
my @children = map { keys %{$children{$_} || {}} } keys %ours;

my @sockets_allowed = ('/tmp/.X11-unix/X');
for my $part (split /;/, $bus) {
    push @sockets_allowed, $1 if $part =~ /unix:(?:path|abstract)=([^,]+)/;
}
my (@writes, @attempts, @connects, @bad_sockets, %socket_kinds);
sub outside {
    my ($path) = @_;
    $path = "$scratch/cwd/$path" unless $path =~ m{^/};
    return 0 if $path =~ m{^\Q$scratch\E/tmp(/|$)} || $path =~ m{^/dev/shm/};
    return 0 if $path eq '/dev/null';
    return 1;
}
for my $pid (sort keys %ours) {
    for (@{$lines{$pid}}) {
        chomp(my $line = $_);
        my $ok = $line =~ /\)\s+=\s+(\d+|0x[0-9a-f]+)/;
        if ($line =~ /^(?:open|openat|openat2|creat)\((?:AT_FDCWD|\d+), "([^"]*)", ([A-Z_|]+)/ || $line =~ /^creat\("([^"]*)"(), /) {
            my ($path, $flags) = ($1, $2 // 'O_CREAT');
            next unless $line =~ /^creat/ || $flags =~ /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND/;
            next unless outside($path);
            if ($ok) { push @writes, $line } else { push @attempts, $line }
        } elsif ($line =~ /^(mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|truncate|chmod|fchmodat|chown|fchownat|lchown|utimensat|mknod|mknodat)\((.*)/) {
            my @paths = $2 =~ /"([^"]*)"/g;
            next unless grep { outside($_) } @paths;
            if ($ok) { push @writes, $line } else { push @attempts, $line }
        } elsif ($line =~ /^(bind|listen|accept4?)\(/) {
            push @bad_sockets, $line;
        } elsif ($line =~ /^socket\((AF_\w+)/) {
            $socket_kinds{$1}++;
        } elsif ($line =~ /^connect\(\d+, \{sa_family=(AF_\w+)(.*)\}/) {
            my ($family, $rest) = ($1, $2);
            if ($family ne 'AF_UNIX') { push @bad_sockets, $line; next }
            my ($path) = $rest =~ /sun_path=@?"([^"]*)"/;
            $path //= '';
            my $known = grep { index($path, $_) == 0 } @sockets_allowed;
            # The AT-SPI bus, if accessibility is on: its address comes from the session bus.
            $known ||= $path =~ m{/at-spi/bus(_\d+)?$};
            push @connects, ($known ? 'ok ' : 'BAD ') . $line;
            push @bad_sockets, $line unless $known;
        }
    }
}
print "process $main with ", scalar(keys %ours) - 1, " threads; child processes: ", (join(' ', sort @children) || 'none'), "\n";
print "sockets created: ", join(', ', map { "$_ x$socket_kinds{$_}" } sort keys %socket_kinds), "\n";
print "connect: $_\n" for @connects;
print "WRITE: $_\n" for @writes;
print "attempt (failed): $_\n" for @attempts;
print "SOCKET: $_\n" for @bad_sockets;
PERL
)
perl_status=$?
echo "$report"
[[ $perl_status == 0 ]] || fail "the trace could not be read"
if grep -q '^WRITE: ' <<<"$report"; then
    fail "the program created or wrote files outside its temporary folder (lines WRITE above)"
else
    pass "no file created or written outside the temporary folder"
fi
if grep -q '^SOCKET: ' <<<"$report"; then
    fail "the program used a socket other than the display's and the session bus's (lines SOCKET above)"
else
    pass "sockets: the X display and the D-Bus session bus only, nothing bound or listened on"
fi
grep -q "/tmp/.X11-unix/X" <<<"$report" && pass "it talked to the X display" || fail "no connection to the X display in the trace"

left=$(cd "$scratch" && find home config cache data state -mindepth 1 2>/dev/null)
if [[ -z $left ]]; then
    pass "HOME and the XDG folders are still empty"
else
    fail "left behind in HOME or the XDG folders:"; echo "$left" | sed 's/^/    /'
fi
runtime_left=$(cd "$scratch/runtime" && find . -mindepth 1 2>/dev/null)
[[ -z $runtime_left ]] || echo "note: in XDG_RUNTIME_DIR afterwards (sockets of the session's services): $runtime_left"

opened=$(cat "$scratch/browser.log" 2>/dev/null)
if [[ $opened == "http://$site" ]]; then
    pass "the browser was handed http://$site, once"
else
    fail "the browser was handed '${opened//$'\n'/' | '}', not http://$site once"
fi

echo "$failures failed"
[[ $failures == 0 ]]
