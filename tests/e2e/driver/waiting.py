# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Waiting: on a condition, for a command's output, for a process started to end."""

import os
import signal
import subprocess
import time


def wait_until(condition, timeout=10.0, interval=0.05):
    """Calls condition() until it returns something true, or the time is up; returns its last
    value either way. The time is a limit for a condition that never comes, never a pause."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def run(*command, check=False):
    """What a command writes on its standard output, once it has ended."""
    return subprocess.run(command, capture_output=True, text=True, check=check).stdout


def stop(process, grace=5.0):
    """Ends a process started in a session of its own (start_new_session), and whatever it started:
    SIGTERM to its group, then SIGKILL if it is still there after 'grace' seconds."""
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, number)
            process.wait(grace)
            return
        except ProcessLookupError:
            process.wait()
            return
        except subprocess.TimeoutExpired:
            continue
