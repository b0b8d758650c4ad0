#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# The project's conventions, checked by the tools that define them:
#   format  every C++ file is as clang-format leaves it (.clang-format)
#   reuse   every file says its copyright and licence (REUSE: SPDX lines, .reuse/dep5, LICENSES/)
#
#   bash tests/conventions.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR format|reuse
#
# Exits 1 naming what does not follow them, 77 (skipped) when the tool is missing.
set -uo pipefail

src=$1 check=$4
cd "$src" || exit 1
case $check in
    format)
        command -v clang-format >/dev/null || { echo "SKIP: clang-format is missing"; exit 77; }
        mapfile -d '' files < <(find app bench forms kit tests \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
        if ! clang-format --dry-run -Werror "${files[@]}"; then
            echo "FAIL: the files above differ from .clang-format's style; clang-format -i FILE applies it"
            exit 1
        fi
        echo "ok: ${#files[@]} C++ files follow .clang-format"
        ;;
    reuse)
        command -v reuse >/dev/null || { echo "SKIP: reuse is missing"; exit 77; }
        # Only the project's own files: a build folder inside the checkout is left out by git.
        if ! reuse lint; then
            echo "FAIL: not every file says its copyright and licence (see above)"
            exit 1
        fi
        ;;
    *) echo "unknown check: $check (format or reuse)" >&2; exit 2 ;;
esac
