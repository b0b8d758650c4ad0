#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Prints the time the release files of a checkout carry, in seconds since 1970 (SOURCE_DATE_EPOCH,
# the convention that build tools read for a fixed time): that of the last commit, or, where the
# sources come without git, that of the newest entry of packaging/changelog.in. A SOURCE_DATE_EPOCH
# already set wins, so that a distributor can pin it.
#
#   packaging/source-date-epoch.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    echo "$SOURCE_DATE_EPOCH"
elif git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
    epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null) && [[ -n $epoch ]]; then
    echo "$epoch"
else
    # " -- Maintainer <address>  Wed, 16 Feb 2011 12:00:00 +0300", the first such line.
    stamp=$(sed -n 's/^ -- .*  \([A-Z][a-z][a-z], [0-9].*\)$/\1/p' "$root/packaging/changelog.in" | head -n 1)
    [[ -n $stamp ]] || { echo "source-date-epoch: no git and no dated entry in packaging/changelog.in" >&2; exit 1; }
    date -d "$stamp" +%s
fi
