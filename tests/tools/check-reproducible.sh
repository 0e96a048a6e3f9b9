#!/bin/bash
# Checks that a build is reproducible: packing a copy of the same files, made
# in another order and with other times, gives the same package;
# linking the same objects again gives the same executable (apart from a
# signature); and the executable carries no time of building (PE header,
# resource directory).
# Usage: check-reproducible.sh IPK SEED LEVEL EXE TWIN_EXE [STAGE PACKAGE]...
set -euo pipefail
ipk=$1; seed=$2; level=$3; exe=$4; twin=$5
shift 5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

n=0
while [ $# -ge 2 ]; do
  stage=$1; package=$2; shift 2
  n=$((n + 1))
  # A copy made file by file in reverse order, with other times.
  other="$tmp/other$n"
  mkdir -p "$other"
  (cd "$stage" && find . -type f | sort -r) | while read -r file; do
    mkdir -p "$other/$(dirname "$file")"
    cp "$stage/$file" "$other/$file"
    touch -d '2001-02-03 04:05:06' "$other/$file"
  done
  "$ipk" pack --level "$level" --seed "$seed" "$tmp/other$n.ipk" "$other" >/dev/null
  cmp -s "$package" "$tmp/other$n.ipk" || { echo "packing a copy of $stage gives another package"; status=1; }
done

# TimeDateStamp of the COFF header and of the resource directory. The twin
# is never signed: a signed executable is compared with it less what signing
# changes (the certificate table appended at the end, its directory entry
# and the header checksum).
python3 - "$exe" "$twin" <<'PY' || status=1
import struct, sys
data = open(sys.argv[1], "rb").read()
twin = open(sys.argv[2], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
sections, stamp = struct.unpack_from("<HI", data, pe + 6)
optional_size = struct.unpack_from("<H", data, pe + 20)[0]
failed = False
optional = pe + 24
checksum_at, security_at = optional + 64, optional + 112 + 4 * 8  # PE32+: data directory 4
table_offset, table_size = struct.unpack_from("<II", data, security_at)
image = data
if table_offset:
    image = bytearray(data[:table_offset])
    image[checksum_at:checksum_at + 4] = twin[checksum_at:checksum_at + 4]
    image[security_at:security_at + 8] = bytes(8)
    image = bytes(image)
    if table_offset + table_size != len(data):
        print("the certificate table is not the end of the file"); failed = True
if image != twin:
    first = next((i for i, (a, b) in enumerate(zip(image, twin)) if a != b), min(len(image), len(twin)))
    print("linking again gives another executable%s: %s differs from byte %d on"
          % (" (apart from the signature)" if table_offset else "", sys.argv[2], first)); failed = True
if stamp != 0:
    print("PE header time stamp is 0x%08x, not 0" % stamp); failed = True
table = pe + 24 + optional_size
for i in range(sections):
    name, _, _, _, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
    if name.rstrip(b"\0") == b".rsrc":
        rsrc_stamp = struct.unpack_from("<I", data, raw + 4)[0]
        if rsrc_stamp != 0:
            print("resource directory time stamp is 0x%08x, not 0" % rsrc_stamp); failed = True
sys.exit(1 if failed else 0)
PY

[ $status -eq 0 ] && echo "ok: packages and executable are reproducible"
exit $status
