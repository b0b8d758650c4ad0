#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Tests a signed release of the 64-bit program as the maintainer would make it, with a throwaway
# certificate authority, code-signing key and time-stamping service (tests/windows/pki.py):
#   - build.sh signs with them: the .exe inside the zip and the .msi verify against the authority
#     (osslsigncode verify), each with its RFC 3161 time stamp;
#   - the password reached osslsigncode only as the name of its file, and neither it nor the key is
#     in the build's log, its folder, the zip or the package;
#   - compare-signed.sh finds the signed .exe the same as the unsigned build's (build.sh's own,
#     build-windows-x86_64/lunar-calendar.exe, which must be there), and a copy with one byte of the
#     program changed different;
#   - under Wine the signed program starts, with its title and client size (wine_program.py).
#
#   packaging/windows/test-signing.sh [--out DIR]
#
# --out  where the signed build goes (default: build-windows-x86_64-signed in the project)
# Prints ok/FAIL per check; exits 1 if any check failed.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$root/build-windows-x86_64-signed
[[ ${1:-} == --out && $# == 2 ]] && out=$2
[[ $# == 0 || ${1:-} == --out ]] || { echo "usage: $0 [--out DIR]" >&2; exit 2; }
unsigned=$root/build-windows-x86_64/lunar-calendar.exe
[[ -f $unsigned ]] || { echo "FAIL: no unsigned program $unsigned to compare with: run packaging/windows/build.sh"; exit 1; }
failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
tsa_pid=""
trap '[[ -n $tsa_pid ]] && kill "$tsa_pid" 2>/dev/null; rm -rf "$scratch"' EXIT

# --- the throwaway keys, the time-stamping service, and osslsigncode behind a recorder ----------
keys=$scratch/keys
/usr/bin/python3 "$root/tests/windows/pki.py" make "$keys" || { echo "FAIL: no throwaway keys"; exit 1; }
/usr/bin/python3 "$root/tests/windows/pki.py" serve "$keys" >"$scratch/tsa-address" 2>"$scratch/tsa.log" &
tsa_pid=$!
for _ in $(seq 1 50); do [[ -s $scratch/tsa-address ]] && break; sleep 0.1; done
tsa=$(head -n 1 "$scratch/tsa-address")
[[ -n $tsa ]] || { echo "FAIL: the time-stamping service did not start: $(cat "$scratch/tsa.log")"; exit 1; }
mkdir -p "$scratch/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec "%s" "$@"\n' "$scratch/osslsigncode.log" "$(command -v osslsigncode)" \
    >"$scratch/bin/osslsigncode"
chmod +x "$scratch/bin/osslsigncode"

# --- the signed build --------------------------------------------------------------------------
log=$scratch/build.log
if ! PATH=$scratch/bin:$PATH LUNAR_SIGN_PKCS12=$keys/signing.p12 LUNAR_SIGN_PASSWORD_FILE=$keys/password \
        LUNAR_SIGN_TIMESTAMP_URL=$tsa bash "$here/build.sh" --cached-qt-only --out "$out" >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "FAIL: the signed build failed"
    exit 1
fi
zip=$(tail -n 1 "$log")
msi=${zip%.zip}.msi
mkdir -p "$scratch/zip" && unzip -q -d "$scratch/zip" "$zip"
exe=$(echo "$scratch"/zip/*/lunar-calendar.exe)

for file in "$exe" "$msi"; do
    said=$(osslsigncode verify -CAfile "$keys/ca.pem" -TSA-CAfile "$keys/ca.pem" "$file" 2>&1)
    if [[ $? == 0 && $said == *"Timestamp Server Signature verification: ok"* ]]; then
        ok "$([[ $file == "$exe" ]] && echo "the .exe in $(basename "$zip")" || basename "$msi") is signed, time-stamped, and verifies against the throwaway authority"
    else
        fail "$(basename "$file") does not verify against the throwaway authority with a time stamp: $(tail -n 3 <<<"$said")"
    fi
done

# --- the key and its password ------------------------------------------------------------------
if grep -q -- "-readpass $keys/password" "$scratch/osslsigncode.log" &&
    ! grep -qF -- "$(head -n 1 "$keys/password")" "$scratch/osslsigncode.log"; then
    ok "osslsigncode was given the password as the name of its file ($(grep -c . "$scratch/osslsigncode.log") signings)"
else
    fail "osslsigncode's command lines show the password, or no -readpass: $(cat "$scratch/osslsigncode.log")"
fi
mkdir -p "$scratch/msi" && msiextract -C "$scratch/msi" "$msi" >/dev/null
found=$(/usr/bin/python3 - "$keys" "$log" "$out" "$scratch/zip" "$scratch/msi" <<'EOF'
import os, subprocess, sys
keys = sys.argv[1]
secrets = {"the password": open(os.path.join(keys, "password"), "rb").read().strip(),
           "the PKCS #12 file": open(os.path.join(keys, "signing.p12"), "rb").read()[-64:],
           "the private key": subprocess.run(["openssl", "pkey", "-in", os.path.join(keys, "signing.key"),
                                              "-outform", "DER"], capture_output=True, check=True).stdout[-64:]}
for place in sys.argv[2:]:
    paths = [place] if os.path.isfile(place) else [os.path.join(p, n) for p, _, ns in os.walk(place) for n in ns]
    for path in paths:
        if os.path.islink(path):
            continue
        data = open(path, "rb").read()
        for name, secret in secrets.items():
            if secret in data:
                print("%s in %s" % (name, path))
EOF
)
if [[ -z $found ]]; then
    ok "neither the key nor its password is in the build's log, its folder, the zip or the package"
else
    fail "the key or its password was found: $found"
fi

# --- the signed program and a rebuild ----------------------------------------------------------
said=$(bash "$here/compare-signed.sh" "$exe" "$unsigned")
if [[ $? == 0 ]]; then ok "$said"; else fail "the signed program is not the unsigned build: $said"; fi
cp "$unsigned" "$scratch/changed.exe"
printf '\x5a' | dd of="$scratch/changed.exe" bs=1 seek=4096 conv=notrunc status=none
cmp -s "$unsigned" "$scratch/changed.exe" || {
    said=$(bash "$here/compare-signed.sh" "$exe" "$scratch/changed.exe")
    if [[ $? == 1 ]]; then ok "with one byte of the program changed: $said"; else fail "a changed program compared: $said"; fi
}

# --- the signed program under Wine -------------------------------------------------------------
build=${LUNAR_PROBE_BUILD:-$root/build-windows-probe}
cmake -S "$root" -B "$build" -G Ninja >/dev/null && cmake --build "$build" --target layout-probe >/dev/null ||
    { fail "could not build the layout probe in $build"; }
site=$(sed -n 's/^SiteAddress:STRING=//p' "$out/cmake/CMakeCache.txt")
if LUNAR_EXE=$exe LUNAR_PROBE=$build/layout-probe LUNAR_SITE=$site LUNAR_SCRATCH=$out/wine-test PYTHONDONTWRITEBYTECODE=1 \
        timeout 300 bash "$root/scripts/with-display.sh" /usr/bin/python3 -m pytest "$root/tests/e2e/wine_program.py" \
        -k "title_and_client_size" >"$scratch/wine.log" 2>&1; then
    ok "under Wine the signed program starts with its title and client size"
else
    tail -n 20 "$scratch/wine.log"
    fail "the signed program under Wine"
fi

((failures == 0)) || { echo "$failures signing check(s) failed"; exit 1; }
