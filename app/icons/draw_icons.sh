#!/usr/bin/env bash
# Draws the program's icon (the page's logo: a six-petal star cut out of an
# orange disc) at every size the program and its desktop entry use. The PNGs
# are kept in the repository; run this again only to change the picture.
# Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT
petals=""
for angle in 0 60 120 180 240 300; do
  petals+="push graphic-context translate 512,512 rotate $angle path 'M 0,0 Q 115,-105 240,0 Q 115,105 0,0 Z' pop graphic-context "
done
convert -size 1024x1024 xc:none -fill '#C4400E' -draw "circle 512,512 512,43" -fill '#F2551B' -draw "circle 512,512 512,80" \
  \( -size 1024x1024 xc:none -fill black -draw "$petals" \) -compose DstOut -composite "$big"
for size in 16 32 48 256; do
  convert "$big" -resize "${size}x${size}" -depth 8 -strip "PNG32:ketterly-$size.png"
done
