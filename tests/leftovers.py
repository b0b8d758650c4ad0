# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""The suite's last check: no process that a test of this run started is still running. CTest
runs it after every other test of a run, whatever is selected and however many run at once (the
clean-up of a fixture that every test requires, tests/CMakeLists.txt). It fails naming each such
process, and ends them, so that a failed run leaves nothing either.

A process is told by its environment, which it inherits from whatever started it and keeps
whatever becomes of its process group, its session and its parent: a daemon leaves all three, and
init adopts it. CTest gives each test LUNAR_STARTED_BY (the test's name) and LUNAR_STARTED_IN
(the build folder); scripts/test.sh gives its whole run LUNAR_STARTED_IN_RUN, a value of that run's
own; an end-to-end test adds LUNAR_STARTED_BY_CASE, the test function (tests/e2e/conftest.py). A
process is this run's when its folder and run are this check's own: another run's, another build
folder's (another checkout, the other Debian's pass, the sanitizer build) and another user's are
never named. It needs no rights: a cgroup or a PID namespace for the run would need what a
contributor's shell or a container may not give. A process started with an environment of a
test's own making (env -i) escapes it, and so does one that writes over its own (setproctitle): a
test hands these variables on.

    /usr/bin/python3 tests/leftovers.py [--grace SECONDS]

What is still ending is given SECONDS (10 unless told) to end. Exits 0 when nothing is left, 1
naming what was left, 2 when not run by CTest."""

import argparse
import os
import select
import shlex
import signal
import sys
import time
from typing import NamedTuple

# The variables that name a run; None stands for a variable that is not set.
RUN = ("LUNAR_STARTED_IN", "LUNAR_STARTED_IN_RUN")


class Process(NamedTuple):
    pid: int
    parent: int
    command: str
    environment: dict

    def started_under(self):
        """The test (and test function) whose environment the process carries."""
        test = self.environment.get("LUNAR_STARTED_BY", "no test")
        case = self.environment.get("LUNAR_STARTED_BY_CASE")
        return f"{test}, {case}" if case else test


def _read(pid, name):
    with open(f"/proc/{pid}/{name}", "rb") as file:
        return file.read()


def process(pid):
    """The process 'pid' as it is now, or None when it has ended, is a zombie, or is not readable
    (another user's)."""
    try:
        stat = _read(pid, "stat").decode(errors="replace")
        state, parent = stat.rpartition(")")[2].split()[:2]
        environment = _read(pid, "environ")
        arguments = _read(pid, "cmdline")
    except OSError:
        return None
    if state in ("Z", "X"):
        return None
    command = shlex.join(os.fsdecode(arg) for arg in arguments.split(b"\0")[:-1]) if arguments else \
        "[%s]" % stat.partition("(")[2].rpartition(")")[0]
    variables = dict(os.fsdecode(entry).partition("=")[::2] for entry in environment.split(b"\0") if entry)
    return Process(pid, int(parent), command, variables)


def processes():
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            found = process(int(entry))
            if found is not None:
                yield found


def marked(**wanted):
    """The processes whose environment holds each of 'wanted' (a value of None: the variable is not
    set), lowest pid first."""
    return sorted((found for found in processes()
                   if all(found.environment.get(name) == value for name, value in wanted.items())),
                  key=lambda found: found.pid)


def left_by_run(own=None):
    """The processes started by a test of the run that 'own' (an environment, this process's unless
    given) belongs to, but for the check's own."""
    own = os.environ if own is None else own
    return [found for found in marked(**{name: own.get(name) for name in RUN})
            if found.environment.get("LUNAR_STARTED_BY", own.get("LUNAR_STARTED_BY")) != own.get("LUNAR_STARTED_BY")
            and found.pid != os.getpid()]


def end(found, grace=5.0):
    """SIGTERM to each of 'found', then SIGKILL to what still runs after 'grace' seconds. A pid
    that another process has taken in the meantime is left alone: each is held by a pidfd, and
    checked to carry the same environment, before it is signalled."""
    held = []
    for one in found:
        try:
            handle = os.pidfd_open(one.pid)
        except OSError:
            continue
        now = process(one.pid)
        if now is None or now.environment != one.environment:
            os.close(handle)
            continue
        held.append(handle)
    for number in (signal.SIGTERM, signal.SIGKILL):
        for handle in held:
            try:
                signal.pidfd_send_signal(handle, number)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while True:
            ended = [handle for handle in held if select.select([handle], [], [], 0)[0]]
            for handle in ended:
                os.close(handle)
                held.remove(handle)
            if not held or time.monotonic() >= deadline:
                break
            time.sleep(0.05)
        if not held:
            return
    for handle in held:
        os.close(handle)


def main(arguments):
    parser = argparse.ArgumentParser(description="Fails naming each process that a test of this run left.")
    parser.add_argument("--grace", type=float, default=10.0, help="seconds given to what is still ending")
    options = parser.parse_args(arguments)
    if "LUNAR_STARTED_IN" not in os.environ:
        print("leftovers.py: LUNAR_STARTED_IN is not set; CTest sets it for every test (tests/CMakeLists.txt)")
        return 2
    deadline = time.monotonic() + options.grace
    left = left_by_run()
    while left and time.monotonic() < deadline:
        time.sleep(0.1)
        left = left_by_run()
    run = os.environ.get("LUNAR_STARTED_IN_RUN")
    which = f"run {run} in {os.environ['LUNAR_STARTED_IN']}" if run else f"run in {os.environ['LUNAR_STARTED_IN']}"
    if not left:
        print(f"ok: no process that a test of this {which} started is still running")
        return 0
    print(f"FAIL: {len(left)} process(es) that tests of this {which} started still run {options.grace:g} s after "
          "the last test ended; a test must end what it starts. Ending them:")
    for found in left:
        print(f"  pid {found.pid} (parent {found.parent}): {found.command}\n    started under {found.started_under()}")
    end(left)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
