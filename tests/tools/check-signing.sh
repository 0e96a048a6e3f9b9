#!/bin/bash
# Signs a copy of the built setup program with a throw-away code-signing
# certificate, through the same script as the build's signing step, and
# checks:
#   - the signature verifies against that certificate and carries the
#     program's name and web address; the unsigned program does not verify;
#   - signing the same input again with the same key and signing time gives
#     the same bytes (no time stamp);
#   - a wrong password or an unreachable time-stamp server fails the signing
#     and leaves no unsigned file behind;
#   - one byte changed in the code or in the resources (the packages) fails
#     verification;
#   - the signed program installs the sample silently under Wine; the
#     installed Uninstall.exe is the same file and verifies too, and it
#     uninstalls silently.
# Usage: check-signing.sh CMAKE OSSLSIGNCODE SIGN_SCRIPT NAME URL PREFIX SETUP_EXE
set -uo pipefail
cmake=$1; osslsigncode=$2; sign_script=$3; name=$4; url=$5
prefix=$(realpath -m "$6"); exe=$7
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A self-signed code-signing certificate and its key in a PKCS#12 file
# protected by a password that only a file holds.
openssl rand -hex 16 >"$tmp/password"
openssl req -x509 -newkey rsa:2048 -noenc -keyout "$tmp/key.pem" -out "$tmp/cert.pem" -days 2 \
  -subj "/CN=YAVO Test Signing" -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" 2>/dev/null || { echo "openssl cannot make a certificate"; exit 1; }
openssl pkcs12 -export -inkey "$tmp/key.pem" -in "$tmp/cert.pem" -passout "file:$tmp/password" \
  -out "$tmp/sign.p12" || { echo "openssl cannot make a PKCS#12 file"; exit 1; }

# sign FILE PASSWORD_FILE [-DVAR=VALUE...]: the build's signing step on FILE.
sign() {
  local file=$1 password=$2
  shift 2
  SOURCE_DATE_EPOCH=1700000000 "$cmake" -DEXE="$file" -DPKCS12="$tmp/sign.p12" -DPASSWORD_FILE="$password" \
    -DNAME="$name" -DURL="$url" -DOSSLSIGNCODE="$osslsigncode" "$@" -P "$sign_script" >"$tmp/sign.log" 2>&1
}
verify() { "$osslsigncode" verify -CAfile "$tmp/cert.pem" -in "$1" >"$tmp/verify.log" 2>&1; }

signed=$tmp/YAVO-Setup.exe
cp "$exe" "$signed"
if ! sign "$signed" "$tmp/password"; then
  cat "$tmp/sign.log"; echo "FAIL: signing the setup program failed"; exit 1
fi
if verify "$signed"; then
  grep -qF "Text description: $name" "$tmp/verify.log" || fail "the signature does not name the program \"$name\""
  grep -qF "URL description: $url" "$tmp/verify.log" || fail "the signature does not carry the address $url"
  grep -q "Message digest algorithm *: SHA256" "$tmp/verify.log" || fail "the signature's digest is not SHA-256"
  grep -q "Signing time: Nov 14 22:13:20 2023 GMT" "$tmp/verify.log" ||
    fail "the signing time is not the one SOURCE_DATE_EPOCH gives"
else
  cat "$tmp/verify.log"; fail "the signed setup program does not verify"
fi
verify "$exe" && fail "the unsigned setup program verifies"

# A second later: a signing time taken from the clock would differ.
sleep 1
cp "$exe" "$tmp/again.exe"
sign "$tmp/again.exe" "$tmp/password" && cmp -s "$signed" "$tmp/again.exe" ||
  fail "signing the same input twice gives other bytes"

# Signings that fail: a wrong password, a time-stamp server that does not
# answer (nothing listens on the loopback's discard port).
echo "not the password" >"$tmp/wrong"
for case in "a wrong password|$tmp/wrong|" \
            "no time-stamp server|$tmp/password|-DTIMESTAMP_URL=http://127.0.0.1:9/"; do
  IFS='|' read -r what password extra <<<"$case"
  cp "$exe" "$tmp/failed.exe"
  sign "$tmp/failed.exe" "$password" $extra && fail "signing with $what succeeds"
  [ -e "$tmp/failed.exe" ] && fail "a failed signing ($what) leaves the unsigned file behind"
  [ -e "$tmp/failed.exe.signing" ] && fail "a failed signing ($what) leaves its temporary file behind"
  grep -qF "$(cat "$tmp/password")" "$tmp/sign.log" && fail "the signing output ($what) shows the password"
done

# One byte in the middle of a section, changed.
for section in .text .rsrc; do
  cp "$signed" "$tmp/changed.exe"
  python3 - "$tmp/changed.exe" "$section" <<'PY' || { fail "no section $section"; continue; }
import struct, sys
path, wanted = sys.argv[1], sys.argv[2].encode()
data = bytearray(open(path, "rb").read())
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
table = pe + 24 + optional_size
for i in range(sections):
    name, _, _, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
    if name.rstrip(b"\0") == wanted:
        data[raw + raw_size // 2] ^= 0x01
        open(path, "wb").write(data)
        sys.exit(0)
sys.exit(1)
PY
  verify "$tmp/changed.exe" && fail "a signed program with one byte changed in $section verifies"
done

# The signed program under Wine: a silent installation, the installed
# uninstaller, a silent uninstallation.
dest='C:\SignedYAVO'
unix_dest=$prefix/drive_c/SignedYAVO
rm -rf "$unix_dest"
"$here/wine/wine-run" gui "$prefix" "$signed" "/AUTO=$dest" /SILENT >/dev/null 2>&1
code=$?
if [ $code -ne 0 ]; then
  fail "the signed setup program's silent installation ended with $code (low 8 bits)"
elif [ ! -f "$unix_dest/YAVO.exe" ] || [ ! -f "$unix_dest/Uninstall.exe" ]; then
  fail "the signed setup program installed no player or no uninstaller"
else
  cmp -s "$signed" "$unix_dest/Uninstall.exe" || fail "the installed Uninstall.exe is not the signed program"
  verify "$unix_dest/Uninstall.exe" || { cat "$tmp/verify.log"; fail "the installed Uninstall.exe does not verify"; }
  "$here/wine/wine-run" gui "$prefix" "$dest\\Uninstall.exe" /AUTO /SILENT >/dev/null 2>&1
  code=$?
  [ $code -eq 0 ] || fail "the signed uninstaller ended with $code (low 8 bits)"
  # The uninstaller's copy deletes Uninstall.exe once the first process let go.
  for ((i = 0; i < 100; i++)); do
    [ -e "$unix_dest/Uninstall.exe" ] || break
    sleep 0.1
  done
  for file in YAVO.exe Uninstall.exe Uninstall.dat; do
    [ -e "$unix_dest/$file" ] && fail "$file is still there after the uninstallation"
  done
fi
rm -rf "$unix_dest"

[ $failures -eq 0 ] && echo "ok: signed, verified, reproducible, refused when changed, installed and uninstalled"
[ $failures -eq 0 ]
