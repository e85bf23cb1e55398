#!/usr/bin/env bash
# Signs a Windows program or installer in place with osslsigncode (Authenticode,
# SHA-256), for scripts/windows.sh --sign and the signing test:
#   packaging/windows/sign.sh FILE CERT KEY NAME URL [TIMESTAMP_URL]
# CERT is the certificate chain (PEM or DER), KEY its private key; NAME and
# URL are what Windows shows as the program's name and address. Without a
# time-stamp server the signature holds only while the certificate does.
set -euo pipefail
fail() {
  echo "xyscope: $*" >&2
  exit 1
}
[ $# -eq 5 ] || [ $# -eq 6 ] || fail "usage: packaging/windows/sign.sh FILE CERT KEY NAME URL [TIMESTAMP_URL]"
file="$1" cert="$2" key="$3" name="$4" url="$5" timestamp="${6:-}"
options=(-certs "$cert" -key "$key" -n "$name" -i "$url" -h sha256)
[ -z "$timestamp" ] || options+=(-ts "$timestamp")
log="$(mktemp)"
signed="$file.signed"
trap 'rm -f "$log" "$signed"' EXIT
# osslsigncode reads a key's passphrase from the terminal when it has one.
osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >"$log" 2>&1 || {
  tail -5 "$log" >&2
  fail "cannot sign $file"
}
mv "$signed" "$file"
