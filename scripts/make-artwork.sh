#!/bin/bash
# Draws the wizard's artwork into sample/setup/ with ImageMagick, at 96 DPI
# and again for 144 and 192 DPI (file name stem followed by "_144" or
# "_192"), so that a high-DPI display gets sharp pictures instead of
# stretched ones. Sizes at 96 DPI, times 1.5 and 2 for the others (rounded
# as the wizard rounds its lengths):
#   header.png, header_dark.png        640 x 53   header band (stretched over the header)
#   wizard_light.png, wizard_dark.png  188 x 435  side picture of the full-screen pages
#   addons.png                         180 x 90   picture of the add-ons page
# The add-ons picture has a transparent background, so that it sits on the
# light and the dark page alike. The outputs are committed; run this again
# after changing it. Output is reproducible (no time stamps in the files).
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

# The DPI being drawn; every length below is given at 96 DPI and goes
# through px (MulDiv rounding: halves away from zero).
DPI=96
px() { echo $((($1 * DPI + 48) / 96)); }
# Drawing commands are given at 96 DPI and scaled as a whole (stroke widths
# and radii included).
scaled() { printf 'scale %s,%s %s' "$(ratio)" "$(ratio)" "$1"; }
ratio() { awk -v d="$DPI" 'BEGIN { printf "%.4f", d / 96 }'; }
# The file name for the DPI: "header.png" or "header_144.png".
named() { if [ "$DPI" = 96 ]; then echo "$1.png"; else echo "$1_$DPI.png"; fi; }

png() { # png OUTPUT [FORMAT] -- writes the image on standard input without metadata
  "$CONVERT" - -strip -define png:exclude-chunks=date,time,tIME "${2:-PNG24}:$1"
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

header() { # header NAME BACKGROUND ACCENT TEXT
  local name=$1 back=$2 accent=$3 text=$4
  "$CONVERT" -size "$(px 640)x$(px 53)" "xc:$back" \
    -fill "$accent" -draw "$(scaled 'roundrectangle 10,8 46,44 7,7')" \
    -fill '#FFFFFF' -draw "$(scaled "$(wave 15 26 3 2 8 16 26 18 10 6)")" \
    -font "$FONT" -pointsize "$(px 20)" -fill "$text" -annotate "+$(px 56)+$(px 34)" 'YAVO' \
    png:- | png "$OUT/$(named "$name")"
}

side() { # side NAME TOP BOTTOM ACCENT TEXT
  local name=$1 top=$2 bottom=$3 accent=$4 text=$5
  "$CONVERT" -size "$(px 188)x$(px 435)" "gradient:$top-$bottom" \
    -fill none -stroke "$accent" -strokewidth 3 \
    -draw "$(scaled 'circle 94,150 94,90')" -draw "$(scaled 'circle 94,150 94,110')" \
    -stroke none -fill "$accent" -draw "$(scaled "$(wave 61 150 4 3 14 26 40 30 20)")" \
    -font "$FONT" -pointsize "$(px 34)" -fill "$text" -gravity north -annotate "+0+$(px 240)" 'YAVO' \
    -font "$FONT_LIGHT" -pointsize "$(px 12)" -annotate "+0+$(px 282)" 'audio player' \
    -gravity south -pointsize "$(px 10)" -annotate "+0+$(px 14)" 'Version 5.10' \
    png:- | png "$OUT/$(named "$name")"
}

addons() {
  "$CONVERT" -size "$(px 180)x$(px 90)" "xc:none" \
    -fill "$ACCENT_LIGHT" -draw "$(scaled 'roundrectangle 4,4 175,85 12,12')" \
    -fill '#FFFFFF' -draw "$(scaled 'roundrectangle 18,22 62,66 6,6')" \
    -fill "$ACCENT_LIGHT" -draw "$(scaled 'rectangle 37,30 43,58')" -draw "$(scaled 'rectangle 26,41 54,47')" \
    -font "$FONT" -pointsize "$(px 18)" -fill '#FFFFFF' -annotate "+$(px 74)+$(px 44)" 'Add-ons' \
    -font "$FONT_LIGHT" -pointsize "$(px 11)" -annotate "+$(px 75)+$(px 62)" 'for YAVO' \
    png:- | png "$OUT/$(named addons)" PNG32
}

for DPI in 96 144 192; do
  header header "$BACK_LIGHT" "$ACCENT_LIGHT" "$ACCENT_LIGHT"
  header header_dark "$BACK_DARK" "$ACCENT_DARK" '#F0F0F0'
  # The light picture's texts are dark: white on its light lower half would
  # not stand out.
  side wizard_light "$ACCENT_LIGHT" '#F6D8B4' '#FFFFFF' '#4A2A0A'
  side wizard_dark "$ACCENT_DARK" "$BACK_DARK" '#D9A060' '#F0F0F0'
  addons
done

echo "artwork written to $OUT"
