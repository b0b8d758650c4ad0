#!/usr/bin/env bash
# The Windows part of CI, run by .ci/run after the Linux suite (whose ctest run already tries the
# static check of check-exe.sh on fixture programs: tests/windows_check_exe.sh).
#
# When the static Qt for Windows is cached on this machine (packaging/windows/build-qt.sh), the
# program and its archive are cross-built with it and checked: the 64-bit program is also run under
# Wine (test-wine.sh), the 32-bit one gets the static checks only; then each is built twice more,
# from two folders a minute apart, and both builds must give the same .exe and .zip, byte for byte
# (tests/reproducible.sh). This takes a few minutes.
# Without a cached Qt the check is skipped with a message, not failed: building Qt takes 35 to
# 65 minutes, more than a CI run may spend. Cache it once with packaging/windows/build.sh
# (and packaging/windows/build.sh --arch i686).
#
# Exits 1 if a check failed, 0 when everything run passed or was skipped.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${LUNAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lunar-calendar-windows}
started=$SECONDS
failures=0
say() { printf '[windows-ci] %s\n' "$*"; }
failed() { say "FAILED: $*"; failures=$((failures + 1)); }
elapsed() { printf '%dm%02ds' $(( (SECONDS - $1) / 60 )) $(( (SECONDS - $1) % 60 )); }

wine_available() {
    command -v wine64 >/dev/null || [[ -x /usr/lib/wine/wine64 ]] ||
        apt-cache show wine64 >/dev/null 2>&1
}

for arch in x86_64 i686; do
    option=""
    [[ $arch == i686 ]] && option=" --arch i686"
    how="packaging/windows/build.sh$option"
    [[ $arch == x86_64 ]] && how+=" && packaging/windows/test-wine.sh"
    if ! compgen -G "$cache/qt-*-$arch-*/.lunar-qt-complete" >/dev/null; then
        say "Windows $arch check skipped: the static Qt for Windows ($arch) is not cached on this" \
            "machine, and building it (35-65 minutes) does not fit in a CI run. To run the check: $how"
        continue
    fi
    t=$SECONDS
    bash "$here/build.sh" --arch "$arch" --cached-qt-only
    status=$?
    if [[ $status == 3 ]]; then
        say "Windows $arch check skipped: the cached static Qt was built with other compilers or" \
            "sources than this machine has now, and rebuilding it does not fit in a CI run. To run the check: $how"
        continue
    elif [[ $status != 0 ]]; then
        failed "building or checking the $arch program (packaging/windows/build.sh$option)"
        continue
    fi
    say "Windows $arch program built and checked ($(elapsed $t))"

    t=$SECONDS
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/lunar-reproducible.XXXXXX")
    if bash "$here/../../tests/reproducible.sh" "$here/../.." "" "$scratch" "windows-$arch"; then
        say "Windows $arch program and archive rebuilt byte for byte ($(elapsed $t))"
    else
        failed "the Windows $arch program or archive did not rebuild byte for byte (tests/reproducible.sh)"
    fi
    rm -rf "$scratch"
    [[ $arch == x86_64 ]] || continue

    if ! wine_available; then
        say "Wine test skipped: wine64 is neither installed nor installable here." \
            "To run it: packaging/windows/test-wine.sh"
        continue
    fi
    t=$SECONDS
    if bash "$here/test-wine.sh"; then
        say "Windows program under Wine: passed ($(elapsed $t))"
    else
        failed "the Windows program under Wine (packaging/windows/test-wine.sh)"
    fi
done

say "done in $(elapsed $started)"
((failures == 0)) || exit 1
exit 0
