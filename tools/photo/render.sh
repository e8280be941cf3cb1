#!/bin/sh
# Renders the title photograph: the povray scene, a depth mask that softens the
# distant tree line, then photographic grading (desaturation, vignette, film
# grain with a fixed seed) and a plain JFIF baseline at quality 90.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../assets/title_photo.jpg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inc=/usr/share/povray-3.7/include
width=400   # [px]
height=300  # [px]

# Adaptive antialiasing without jitter keeps every render identical.
povray +L"$inc" -D -V -GA +FN +W$width +H$height +A0.3 +AM2 +R2 -J \
  +I"$here/title_photo.pov" +O"$work/scene.png"
povray +L"$inc" -D -V -GA +FN +W$width +H$height -A Declare=MASK=1 \
  +I"$here/title_photo.pov" +O"$work/mask.png"

# One thread: ImageMagick's noise generator is seeded per thread.
MAGICK_THREAD_LIMIT=1 convert "$work/scene.png" \
  \( +clone -blur 0x1.1 \) \( "$work/mask.png" -colorspace Gray -blur 0x1 \) -composite \
  -blur 0x0.35 \
  -modulate 100,78,100 \
  \( -size ${width}x${height} radial-gradient:white-gray84 \) -compose Multiply -composite \
  -compose Over -seed 1941 -attenuate 0.3 +noise Gaussian \
  -depth 8 -strip "ppm:$work/graded.ppm"

cjpeg -quality 90 -optimize -outfile "$out" "$work/graded.ppm"
