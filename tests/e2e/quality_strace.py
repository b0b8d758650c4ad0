#!/usr/bin/python3
"""The promise to write nothing: a session of the real program under strace. Days are chosen
with the keyboard and the mouse, "?" opens the About dialog, its web address is clicked, OK closes
it and Alt+F4 ends the program. Then, counting only the program's own process and its threads
(not the browser it starts):
  - no file is created or opened for writing, renamed, removed or linked outside its temporary
    folder (TMPDIR, in the scratch folder) and /dev/shm;
  - HOME and the XDG folders are as they were: no settings, no caches;
  - the only sockets it connects to are the X display's, the session bus's and the accessibility
    bus's; it binds, listens on and accepts none;
  - the browser was handed exactly http://<SiteAddress>, once."""

import glob
import os
import re

import driver
from driver import Checks, Program

driver.require("strace", "xdotool", "xwininfo")
scratch = driver.scratch_folder()
site = driver.setting("LUNAR_SITE")
program_path = driver.setting("LUNAR_PROGRAM")
checks = Checks()
browser = driver.Browser(scratch)

folders = {name: os.path.join(scratch, name) for name in ("tmp", "cwd", "trace", "runtime")}
for path in folders.values():
    os.makedirs(path, mode=0o700)
# HOME and the XDG folders are the desktop set-up's own private ones.
home_variables = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")
home_folders = sorted({os.environ[v] for v in home_variables if os.environ.get(v)})


def snapshot():
    files = {}
    for folder in home_folders:
        for root, dirs, names in os.walk(folder):
            for name in dirs + names:
                path = os.path.join(root, name)
                files[path] = os.lstat(path).st_mtime_ns
    return files


before = snapshot()
# LeakSanitizer cannot work under ptrace; in a sanitizer build the other tests look for leaks.
asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
strace = ["strace", "-ff", "-s", "512", "-o", os.path.join(folders["trace"], "t"),
          "-e", "trace=%file,%network,%process"]
with driver.AccessibilityBus(), Program(wrapper=strace, browser=browser, accessible=True, cwd=folders["cwd"],
                                        env={"TMPDIR": folders["tmp"], "XDG_RUNTIME_DIR": folders["runtime"],
                                             "ASAN_OPTIONS": asan},
                                        stderr=os.path.join(scratch, "stderr.txt")) as program:
    main = program.main_window()
    if not checks.check(main is not None, "the main window appeared"):
        checks.finish()
    app = driver.accessible_program(program)
    window = app.find("frame", driver.TITLE)
    main.activate()
    driver.keys("Home", "Down", "Down", "Down")
    window.find("list item", "7").click()
    window.find("push button", "О программе").click()
    about = program.about_window()
    if checks.check(about is not None, "? opens the About dialog"):
        dialog = app.find(("dialog", "frame"), driver.ABOUT_TITLE)
        dialog.find("label", site).click()
        browser.wait()
        dialog.find("push button", "OK").click()
        checks.check(about.gone(), "OK closes the About dialog")
    main.close_with_alt_f4()
    status = program.exit_status(timeout=20)
    checks.check(status == 0, f"the session ended with status 0 ({status})")

# --- What the trace shows ----------------------------------------------------------------------
traces = {int(path.rsplit(".", 1)[1]): open(path).read().splitlines()
          for path in glob.glob(os.path.join(folders["trace"], "t.*"))}
threads, children = {}, {}
for pid, lines in traces.items():
    for line in lines:
        match = re.match(r"(?:clone3?|fork|vfork)\((.*)\)\s+=\s+(\d+)", line)
        if match:
            (threads if "CLONE_THREAD" in match.group(1) else children).setdefault(pid, set()).add(int(match.group(2)))

# The program's process: the first traced one that executed it, and its threads.
executed = [pid for pid in sorted(traces)
            if any(line.startswith(f'execve("{program_path}"') and line.endswith("= 0") for line in traces[pid])]
if not checks.check(executed, "the program's start is in the trace"):
    checks.finish()
ours, todo = {executed[0]}, [executed[0]]
while todo:
    for tid in threads.get(todo.pop(), ()):
        if tid not in ours:
            ours.add(tid)
            todo.append(tid)

allowed_sockets = ["/tmp/.X11-unix/X"] + re.findall(r"unix:(?:path|abstract)=([^,;]+)",
                                                    os.environ.get("DBUS_SESSION_BUS_ADDRESS", ""))


def outside(path):
    path = os.path.join(folders["cwd"], path)
    return not (path == "/dev/null" or path.startswith("/dev/shm/")
                or path == folders["tmp"] or path.startswith(folders["tmp"] + "/"))


writes, attempts, sockets, connected = [], [], [], []
for pid in ours:
    for line in traces.get(pid, []):
        succeeded = re.search(r"\)\s+=\s+(\d+|0x[0-9a-f]+)", line) is not None
        opened = re.match(r'(?:open|openat|openat2)\((?:AT_FDCWD|\d+), "([^"]*)", ([A-Z_|]+)', line) \
            or re.match(r'creat\("([^"]*)"()', line)
        changed = re.match(r"(mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|"
                           r"truncate|chmod|fchmodat|chown|fchownat|lchown|utimensat|mknod|mknodat)\((.*)", line)
        if opened:
            path, flags = opened.groups()
            if (line.startswith("creat") or re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND", flags)) \
                    and outside(path):
                (writes if succeeded else attempts).append(line)
        elif changed:
            if any(outside(path) for path in re.findall(r'"([^"]*)"', changed.group(2))):
                (writes if succeeded else attempts).append(line)
        elif re.match(r"(bind|listen|accept4?)\(", line):
            sockets.append(line)
        elif line.startswith("connect("):
            unix = re.search(r'sa_family=AF_UNIX, sun_path=@?"([^"]*)"', line)
            path = unix.group(1) if unix else None
            # The accessibility bus: its address comes from the session bus.
            known = path is not None and (any(path.startswith(a) for a in allowed_sockets)
                                          or re.search(r"/at-spi/bus(_\d+)?$", path))
            (connected if known else sockets).append(line)

print(f"process {executed[0]} with {len(ours) - 1} threads; child processes: "
      f"{sorted(c for pid in ours for c in children.get(pid, ())) or 'none'}")
for line in connected:
    print("connect: " + line)
for line in attempts:
    print("attempt (failed): " + line)
for line in writes:
    print("WRITE: " + line)
for line in sockets:
    print("SOCKET: " + line)
checks.check(not writes, "no file created or written outside the temporary folder")
checks.check(not sockets, "sockets: the X display and the D-Bus buses only, nothing bound or listened on")
checks.check(any("/tmp/.X11-unix/X" in line for line in connected), "it talked to the X display")
after = snapshot()
changed_files = sorted(set(before.items()) ^ set(after.items()))
checks.check(not changed_files, f"HOME and the XDG folders are as they were {changed_files or ''}")
checks.check(browser.opened() == ["http://" + site], f"the browser was handed http://{site}, once ({browser.opened()})")
checks.finish()
