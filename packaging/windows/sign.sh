#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

# Signs Windows programs and installer packages in place with the maintainer's key: Authenticode
# with SHA-256, by Debian's osslsigncode, and with an RFC 3161 time stamp where a time-stamping
# service is named. packaging/windows/build.sh calls it for the .exe before it is packed, and for
# the .msi.
#
#   LUNAR_SIGN_PKCS12=KEY.p12 LUNAR_SIGN_PASSWORD_FILE=FILE [LUNAR_SIGN_TIMESTAMP_URL=URL] \
#       packaging/windows/sign.sh [--url ADDRESS] FILE...
#
# LUNAR_SIGN_PKCS12          the key and its certificate chain, a PKCS #12 file
# LUNAR_SIGN_PASSWORD_FILE   a file whose first line is the key's password
# LUNAR_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamping service (optional)
# --url                      the maker's web address, shown with the signature
#
# The password goes to osslsigncode as the name of its file, never on a command line, so that no
# process listing shows it; nothing here prints, copies or keeps the key or the password. A file is
# replaced only once it is signed.
# Exits 2 when the two variables are not both set to readable files, 1 if signing failed.
set -euo pipefail

url=""
usage() { echo "usage: $0 [--url ADDRESS] FILE..." >&2; exit 2; }
while [[ $# -gt 0 ]]; do
    case $1 in
        --url) [[ $# -ge 2 ]] || usage; url=$2; shift 2 ;;
        --url=*) url=${1#--url=}; shift ;;
        -*) usage ;;
        *) break ;;
    esac
done
[[ $# -gt 0 ]] || usage
key=${LUNAR_SIGN_PKCS12:-} password=${LUNAR_SIGN_PASSWORD_FILE:-} timestamp=${LUNAR_SIGN_TIMESTAMP_URL:-}
if [[ -z $key || -z $password ]]; then
    echo "sign.sh: signing needs both LUNAR_SIGN_PKCS12 and LUNAR_SIGN_PASSWORD_FILE" >&2
    exit 2
fi
for file in "$key" "$password"; do
    [[ -f $file && -r $file ]] || { echo "sign.sh: cannot read $file" >&2; exit 2; }
done
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is missing (scripts/packages/windows-<arch>.txt)" >&2; exit 2; }

options=(-pkcs12 "$key" -readpass "$password" -h sha256)
[[ -n $url ]] && options+=(-i "$url")
[[ -n $timestamp ]] && options+=(-ts "$timestamp")
for file in "$@"; do
    signed=$file.signing
    rm -f -- "$signed"
    # osslsigncode says "Succeeded" on success; its errors name the file and the cause only.
    if ! said=$(osslsigncode sign "${options[@]}" -in "$file" -out "$signed" 2>&1); then
        rm -f -- "$signed"
        echo "$said" >&2
        echo "sign.sh: signing $file failed" >&2
        exit 1
    fi
    mv -f -- "$signed" "$file"
    echo "signed $(basename -- "$file") (Authenticode, SHA-256${timestamp:+, time-stamped by $timestamp})" >&2
done
