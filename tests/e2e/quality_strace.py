# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The promise to write nothing: a session of the real program under strace. Days are chosen
with the keyboard and the mouse, "?" opens the About dialog, its web address is clicked, OK closes
it and Alt+F4 ends the program. Then, counting only the program's own process and its threads
(not the browser it starts):
  - no file is created or opened for writing, renamed, removed or linked outside its temporary
    folder (TMPDIR, in the scratch folder) and /dev/shm;
  - HOME and the XDG folders are as they were: no settings, no caches;
  - the only sockets it connects to are the X display's, the session bus's and the accessibility
    bus's; it binds, listens on and accepts none;
  - the browser was handed exactly http://<SiteAddress>, once.
The session runs once for the whole file; each test reads what it left."""

import glob
import os
import re
from types import SimpleNamespace

import pytest

import calendar_facts as facts
from driver import atspi, programs, x11
from driver.atspi import roles

pytestmark = pytest.mark.tools("strace", "xdotool")

# HOME and the XDG folders are the desktop set-up's own private ones.
HOME_VARIABLES = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")


def snapshot(folders):
    files = {}
    for folder in folders:
        for root, dirs, names in os.walk(folder):
            for name in dirs + names:
                path = os.path.join(root, name)
                files[path] = os.lstat(path).st_mtime_ns
    return files


@pytest.fixture(scope="module")
def session(scratch_for_module, start_for_module, accessibility, site):
    scratch = scratch_for_module
    folders = {name: os.path.join(scratch, name) for name in ("tmp", "cwd", "trace", "runtime")}
    for path in folders.values():
        os.makedirs(path, mode=0o700)
    home_folders = sorted({os.environ[v] for v in HOME_VARIABLES if os.environ.get(v)})
    browser = programs.Browser(scratch)
    before = snapshot(home_folders)
    # LeakSanitizer cannot work under ptrace; in a sanitizer build the other tests look for leaks.
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    strace = ["strace", "-ff", "-s", "512", "-o", os.path.join(folders["trace"], "t"),
              "-e", "trace=%file,%network,%process"]
    program = start_for_module(wrapper=strace, browser=browser, accessible=True, cwd=folders["cwd"],
                               env={"TMPDIR": folders["tmp"], "XDG_RUNTIME_DIR": folders["runtime"],
                                    "ASAN_OPTIONS": asan},
                               stderr=os.path.join(scratch, "stderr.txt"))
    main = program.main_window()
    app = atspi.accessible_program(program)
    window = app.find(roles.FRAME, facts.TITLE)
    main.activate()
    x11.keys("Home", "Down", "Down", "Down")
    window.find(roles.LIST_ITEM, "7").click()
    window.find(roles.PUSH_BUTTON, facts.QUESTION_MARK).click()
    about = program.about_window()
    dialog = app.find((roles.DIALOG, roles.FRAME), facts.ABOUT_TITLE)
    dialog.find(roles.LINK, site).click()
    browser.wait()
    dialog.find(roles.PUSH_BUTTON, "OK").click()
    assert about.gone(), "OK did not close the About dialog"
    main.close_with_alt_f4()
    status = program.exit_status(timeout=20)
    return SimpleNamespace(folders=folders, status=status, before=before, after=snapshot(home_folders),
                           opened=browser.opened())


@pytest.fixture(scope="module")
def calls(session, program_path):
    """What the program's own process and its threads asked of the system, sorted out."""
    folders = session.folders
    traces = {int(path.rsplit(".", 1)[1]): open(path).read().splitlines()
              for path in glob.glob(os.path.join(folders["trace"], "t.*"))}
    threads, children = {}, {}
    for pid, lines in traces.items():
        for line in lines:
            match = re.match(r"(?:clone3?|fork|vfork)\((.*)\)\s+=\s+(\d+)", line)
            if match:
                (threads if "CLONE_THREAD" in match.group(1) else children).setdefault(pid, set()).add(
                    int(match.group(2)))

    # The program's process: the first traced one that executed it, and its threads.
    executed = [pid for pid in sorted(traces)
                if any(line.startswith(f'execve("{program_path}"') and line.endswith("= 0")
                       for line in traces[pid])]
    assert executed, f"the program's start is not in the trace ({len(traces)} processes traced)"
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
            changed = re.match(r"(mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|rmdir|link|linkat|symlink|"
                               r"symlinkat|truncate|chmod|fchmodat|chown|fchownat|lchown|utimensat|mknod|mknodat)"
                               r"\((.*)", line)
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
    return SimpleNamespace(writes=writes, sockets=sockets, connected=connected)


def test_the_session_ends_with_status_0(session):
    assert session.status == 0, f"the session ended with status {session.status}"


def test_no_file_is_written_outside_the_temporary_folder(calls):
    assert not calls.writes, "written:\n" + "\n".join(calls.writes)


def test_no_socket_but_the_display_and_the_buses(calls):
    assert not calls.sockets, "sockets other than the X display's and the D-Bus buses', or bound or " \
                              "listened on:\n" + "\n".join(calls.sockets)


def test_it_talks_to_the_x_display(calls):
    assert any("/tmp/.X11-unix/X" in line for line in calls.connected), \
        "no connection to the X display; connected:\n" + "\n".join(calls.connected)


def test_home_and_the_xdg_folders_are_as_they_were(session):
    changed = sorted(set(session.before.items()) ^ set(session.after.items()))
    assert not changed, f"changed: {changed}"


def test_the_browser_is_handed_the_address_once(session, site):
    assert session.opened == [facts.web_address(site)], f"the browser was handed {session.opened}"
