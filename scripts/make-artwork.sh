#!/bin/bash
# Draws the wizard's artwork into sample/setup/ with ImageMagick:
#   header.png, header_dark.png    640 x 53   header band (stretched over the header)
#   wizard_light.png, wizard_dark.png  188 x 435  side picture of the full-screen pages
#   addons.png                     180 x 90   picture of the add-ons page
# Sizes are the 96-DPI sizes the wizard draws them at. The outputs are
# committed; run this again after changing it. Output is reproducible
# (no time stamps in the files).
set -euo pipefail

CONVERT=${CONVERT:-/usr/bin/convert}
OUT=${1:-"$(cd "$(dirname "$0")/.." && pwd)/sample/setup"}
FONT=${FONT:-DejaVu-Sans-Bold}
FONT_LIGHT=${FONT_LIGHT:-DejaVu-Sans}

# The wizard palette's accent colours (light and dark scheme) and backgrounds.
ACCENT_LIGHT='#DE8C33'
ACCENT_DARK='#AC671C'
BACK_LIGHT='#FFFFFF'
BACK_DARK='#262626'

png() { # png OUTPUT -- writes the image on standard input without metadata
  "$CONVERT" - -strip -define png:exclude-chunks=date,time,tIME "PNG24:$1"
}

# A small "sound wave" of vertical bars, drawn as one draw string.
# wave X Y BAR_WIDTH GAP HEIGHT...
wave() {
  local x=$1 y=$2 w=$3 gap=$4; shift 4
  local d=""
  for h in "$@"; do
    d+="roundrectangle $x,$((y - h / 2)) $((x + w - 1)),$((y + h / 2)) 1,1 "
    x=$((x + w + gap))
  done
  printf '%s' "$d"
}

header() { # header OUTPUT BACKGROUND ACCENT TEXT
  local out=$1 back=$2 accent=$3 text=$4
  "$CONVERT" -size 640x53 "xc:$back" \
    -fill "$accent" -draw 'roundrectangle 10,8 46,44 7,7' \
    -fill '#FFFFFF' -draw "$(wave 15 26 3 2 8 16 26 18 10 6)" \
    -font "$FONT" -pointsize 20 -fill "$text" -annotate +56+34 'YAVO' \
    png:- | png "$out"
}

side() { # side OUTPUT TOP BOTTOM ACCENT TEXT
  local out=$1 top=$2 bottom=$3 accent=$4 text=$5
  "$CONVERT" -size 188x435 "gradient:$top-$bottom" \
    -fill none -stroke "$accent" -strokewidth 3 \
    -draw 'circle 94,150 94,90' -draw 'circle 94,150 94,110' \
    -stroke none -fill "$accent" -draw "$(wave 61 150 4 3 14 26 40 30 20)" \
    -font "$FONT" -pointsize 34 -fill "$text" -gravity north -annotate +0+240 'YAVO' \
    -font "$FONT_LIGHT" -pointsize 12 -annotate +0+282 'audio player' \
    -gravity south -pointsize 10 -annotate +0+14 'Version 5.10' \
    png:- | png "$out"
}

header "$OUT/header.png" "$BACK_LIGHT" "$ACCENT_LIGHT" "$ACCENT_LIGHT"
header "$OUT/header_dark.png" "$BACK_DARK" "$ACCENT_DARK" '#F0F0F0'
side "$OUT/wizard_light.png" "$ACCENT_LIGHT" '#F6D8B4' '#FFFFFF' '#FFFFFF'
side "$OUT/wizard_dark.png" "$ACCENT_DARK" "$BACK_DARK" '#D9A060' '#F0F0F0'

"$CONVERT" -size 180x90 "xc:$BACK_LIGHT" \
  -fill "$ACCENT_LIGHT" -draw 'roundrectangle 4,4 175,85 12,12' \
  -fill '#FFFFFF' -draw 'roundrectangle 18,22 62,66 6,6' \
  -fill "$ACCENT_LIGHT" -draw 'rectangle 37,30 43,58' -draw 'rectangle 26,41 54,47' \
  -font "$FONT" -pointsize 18 -fill '#FFFFFF' -annotate +74+44 'Add-ons' \
  -font "$FONT_LIGHT" -pointsize 11 -annotate +75+62 'for YAVO' \
  png:- | png "$OUT/addons.png"

echo "artwork written to $OUT"
