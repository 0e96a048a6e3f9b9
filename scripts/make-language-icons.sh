#!/bin/bash
# Draws the icon of each sample language file (a small striped flag, 16 and
# 32 pixels) with ImageMagick and writes it, as hexadecimal text, into the
# "Icon" key of the file's section "File". The language files are committed;
# run this again after changing it.
set -euo pipefail

CONVERT=${CONVERT:-/usr/bin/convert}
DIR=${1:-"$(cd "$(dirname "$0")/.." && pwd)/sample/setup"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# flag NAME COLOUR... : horizontal stripes of equal height, top to bottom.
flag() {
  local name=$1; shift
  local n=$# i=0 args=()
  for colour in "$@"; do
    args+=(-fill "$colour" -draw "rectangle 0,$((i * 32 / n)) 31,$(((i + 1) * 32 / n - 1))")
    i=$((i + 1))
  done
  "$CONVERT" -size 32x32 xc:none "${args[@]}" -strip "$tmp/$name.png"
  "$CONVERT" "$tmp/$name.png" -define icon:auto-resize=32,16 "$tmp/$name.ico"
}
# The English file gets blue and white with a red band.
flag English '#1F3A93' '#FFFFFF' '#C8102E' '#FFFFFF' '#1F3A93'
flag German '#000000' '#DD0000' '#FFCE00'
flag Russian '#FFFFFF' '#0039A6' '#D52B1E'

for name in English German Russian; do
  hex=$(xxd -p "$tmp/$name.ico" | tr -d '\n' | tr 'a-f' 'A-F')
  python3 - "$DIR/$name.lng" "$hex" <<'PY'
import sys
path, hexText = sys.argv[1], sys.argv[2]
data = open(path, encoding='utf-8-sig').read().replace('\r\n', '\n')
lines = [l for l in data.split('\n') if not l.startswith('Icon=')]
at = next(i for i, l in enumerate(lines) if l.startswith('LangId=')) + 1
lines.insert(at, 'Icon=' + hexText)
open(path, 'w', encoding='utf-8-sig', newline='\n').write('\n'.join(lines))
PY
done
