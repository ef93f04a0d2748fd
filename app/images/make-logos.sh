#!/usr/bin/env bash
# Draws the two logos compiled into the program (needs ImageMagick and DejaVu fonts).
# maker-logo.png: 178 x 60, a row of waveform bars and the word "sdk demo".
# product-logo.png: 96 x 96, a ring of twelve wedges in the chord colours.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

bars=""
heights=(14 26 40 30 48 22 36 18 10)
for i in "${!heights[@]}"; do
  x=$((6 + i * 7)); h=${heights[$i]}; y0=$((30 - h / 2)); y1=$((30 + h / 2))
  bars+="roundrectangle $x,$y0 $((x + 4)),$y1 2,2 "
done
convert -size 178x60 xc:none -fill '#5a5a5a' -draw "$bars" \
  -font "$font" -pointsize 18 -fill '#4b4b4b' -annotate +74+37 'sdk demo' \
  -depth 8 -define png:color-type=6 -strip maker-logo.png

args=()
for root in $(seq 0 11); do
  # The same rule as the chord zones: blue through green to red.
  blue=$(( root * 2 < 12 ? (12 - 2 * root) * 255 / 12 : 0 ))
  red=$(( root * 2 > 12 ? (2 * root - 12) * 255 / 12 : 0 ))
  green=$(( 255 - blue - red ))
  from=$(awk -v a=$(( root * 30 - 90 )) 'BEGIN { printf "%.2f,%.2f", 48 + 44 * cos(a * 3.14159265 / 180), 48 + 44 * sin(a * 3.14159265 / 180) }')
  to=$(awk -v a=$(( root * 30 - 62 )) 'BEGIN { printf "%.2f,%.2f", 48 + 44 * cos(a * 3.14159265 / 180), 48 + 44 * sin(a * 3.14159265 / 180) }')
  args+=(-fill "rgb($red,$green,$blue)" -draw "path 'M 48,48 L $from A 44,44 0 0,1 $to Z'")
done
convert -size 96x96 xc:none "${args[@]}" \
  -fill white -draw 'circle 48,48 48,74' \
  -fill '#4b4b4b' -draw 'roundrectangle 36,34 40,62 2,2' -draw 'roundrectangle 46,28 50,68 2,2' \
  -draw 'roundrectangle 56,38 60,58 2,2' \
  -depth 8 -define png:color-type=6 -strip product-logo.png
