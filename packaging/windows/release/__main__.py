# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""python3 packaging/windows/release COMMAND ... (or python3 -m release from packaging/windows)."""

import os
import sys

# No compiled files beside the sources: the build runs this from the checkout.
sys.dont_write_bytecode = True
if not __package__:
    # Run as a folder: the package is imported from the folder that holds it.
    sys.path[0] = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

from release.cli import main  # noqa: E402

sys.exit(main())
