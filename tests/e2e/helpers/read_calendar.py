# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""What a screen reader finds of the calendar, read from a process of its own
(driver.atspi.read_calendar_elsewhere runs it with the accessibility bus to read in
AT_SPI_BUS_ADDRESS): AT-SPI's library keeps the first accessibility bus a process reaches for as
long as the process runs, and the test's own process may have reached another.

    read_calendar.py '[PIDS, SCALE, DAY]'

It prints what driver.atspi.read_calendar() found, as JSON; what it did not find ends it with the
message on standard error and status 1."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from driver import atspi  # noqa: E402
from driver.errors import NotFound  # noqa: E402

try:
    print(json.dumps(atspi.read_calendar(*json.loads(sys.argv[1]))))
except NotFound as missing:
    sys.exit(str(missing))
