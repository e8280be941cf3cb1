#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the title photograph: the povray scene, a depth mask that softens the
# distant tree line, then what a camera and film would add: lens softness
# growing towards the corners, colour fringes at the edges, a cool white
# balance, slightly crushed blacks, a vignette and clumped monochrome grain
# with a fixed seed, saved as a plain JFIF baseline at quality 88.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../assets/title_photo.jpg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inc=/usr/share/povray-3.7/include
width=400   # [px]
height=300  # [px]

# Adaptive antialiasing and media sampling without jitter keep every render identical.
povray +L"$inc" -D -V -GA +FN +W$width +H$height +A0.3 +AM2 +R2 -J \
  +I"$here/title_photo.pov" +O"$work/scene.png"
povray +L"$inc" -D -V -GA +FN +W$width +H$height -A Declare=MASK=1 \
  +I"$here/title_photo.pov" +O"$work/mask.png"

# One thread: ImageMagick's noise generator is seeded per thread.
export MAGICK_THREAD_LIMIT=1

# Distance haze through the depth mask, then an overall lens softness that is
# stronger off axis.
convert "$work/scene.png" \
  \( +clone -blur 0x1.1 \) \( "$work/mask.png" -colorspace Gray -blur 0x1 \) -composite \
  -blur 0x0.4 \
  \( +clone -blur 0x0.6 \) \( -size ${width}x${height} radial-gradient:black-white -level 50%,100% \) -composite \
  "$work/soft.png"

# Lateral chromatic aberration: red imaged slightly larger, blue slightly smaller [scale].
convert "$work/soft.png" -virtual-pixel edge -separate \
  \( -clone 0 -distort SRT 1.0035,0 \) -swap 0 +delete \
  \( -clone 2 -distort SRT 0.9965,0 \) -swap 2 +delete \
  -combine "$work/fringed.png"

# Monochrome grain in small clumps
convert -size ${width}x${height} xc:gray50 -seed 1941 -attenuate 0.35 +noise Gaussian \
  -colorspace Gray -blur 0x0.45 "$work/grain.png"

# Grading: muted colour, cool balance, crushed blacks, vignette, grain.
convert "$work/fringed.png" \
  -modulate 100,80,100 \
  -channel R -evaluate multiply 0.955 -channel B -evaluate multiply 1.035 +channel \
  -level 3%,100%,0.97 \
  \( -size ${width}x${height} radial-gradient:white-gray80 \) -compose Multiply -composite \
  "$work/grain.png" -compose Overlay -composite \
  -depth 8 -strip "ppm:$work/graded.ppm"

cjpeg -quality 88 -optimize -outfile "$out" "$work/graded.ppm"
