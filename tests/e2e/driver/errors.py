# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What is missing: a lookup that misses raises NotFound, and what the surroundings lack raises
Unavailable (conftest.py turns that into a skip that names it)."""

import os
import re
import shutil


class NotFound(LookupError):
    """A window, a component or a node that is not there: the message says what was looked for,
    where, and what was there instead."""


class Unavailable(RuntimeError):
    """Something the run needs from its surroundings is missing: a setting, a tool, the
    accessibility bus."""


def setting(name):
    value = os.environ.get(name)
    if not value:
        raise Unavailable("%s is not set (the tests run through ctest)" % name)
    return value


def missing_tools(*tools):
    return [tool for tool in tools if shutil.which(tool) is None]


def listing(items, limit=60):
    """Items for a message: a run of five or more of a kind ("list item '1'", "list item '2'"...;
    the kind is what comes before a quote or a bracket) as its first and last, and no more than
    'limit' entries in all."""
    runs = []
    for item in items:
        kind = re.split(r"['\[]", item, maxsplit=1)[0]
        if runs and runs[-1][0] == kind:
            runs[-1][1].append(item)
        else:
            runs.append((kind, [item]))
    entries = []
    for _, run_items in runs:
        entries += run_items if len(run_items) < 5 else ["%s ... %s (%d)" % (run_items[0], run_items[-1], len(run_items))]
    shown = ", ".join(entries[:limit])
    return (shown + ", ... (%d more)" % (len(entries) - limit)) if len(entries) > limit else (shown or "nothing")
