#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of the GIF and JPEG picture decoders with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on), seeds a corpus from the program's own pictures and fuzzes both targets at once
# for a bounded time. Fails when a target finds a crash, a leak, a hang or a sanitizer report.
#
#   tests/fuzz/build_and_run.sh [SECONDS] [OUT_DIR]     (defaults: 60 s per target, build/fuzz)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}            # [s] per target, both run side by side
out=$(realpath -m "${2:-$repo/build/fuzz}")
cxx=${CXX_FUZZ:-clang++}

mkdir -p "$out"
echo "Building fuzz_gif and fuzz_jpeg"
(cd "$repo" && cmake --preset fuzz -B "$out" -DCMAKE_CXX_COMPILER="$cxx" >"$out/configure.log")
cmake --build "$out" --target fuzz_gif fuzz_jpeg -j"$(nproc)"

# Seeds: the committed pictures, and small variants (interlaced GIF, progressive and subsampled colour JPEG)
# so that code paths the pictures do not take are reached from the first run. The corpus a run grows is kept
# in corpus_* and used again by the next run in the same OUT_DIR.
for format in gif jpeg; do
  mkdir -p "$out/seeds_$format" "$out/corpus_$format" "$out/artifacts_$format"
done
cp "$repo"/assets/*.gif "$out/seeds_gif/"
cp "$repo"/assets/*.jpg "$out/seeds_jpeg/"
if command -v convert >/dev/null; then
  convert "$repo/assets/ball.gif" -interlace GIF "$out/seeds_gif/ball_interlaced.gif"
  convert "$repo/assets/marker.gif" -page 20x30+4+2 "$out/seeds_gif/marker_offset.gif"
  convert "$repo/assets/results_table.jpg" -resize 32x8! -interlace JPEG "$out/seeds_jpeg/progressive.jpg"
  convert "$repo/assets/results_table.jpg" -resize 32x8! -sampling-factor 2x2 "$out/seeds_jpeg/subsampled.jpg"
  convert "$repo/assets/title_photo.jpg" -resize 16x12! "$out/seeds_jpeg/gray_small.jpg"
fi

run() {
  local format=$1
  "$out/fuzz_$format" "$out/corpus_$format" "$out/seeds_$format" \
    -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts_$format/" >"$out/fuzz_$format.log" 2>&1
}

echo "Fuzzing the GIF and JPEG decoders for ${seconds} s each"
run gif & gif_pid=$!
run jpeg & jpeg_pid=$!
status=0
wait "$gif_pid" || status=1
wait "$jpeg_pid" || status=1

for format in gif jpeg; do
  echo "== fuzz_$format (log: $out/fuzz_$format.log)"
  if grep -q -E '^==[0-9]+==ERROR|^SUMMARY|Test unit written' "$out/fuzz_$format.log"; then
    tail -n 60 "$out/fuzz_$format.log"
  else
    grep -E '^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs|stat::number_of_executed_units' "$out/fuzz_$format.log" || true
  fi
done
exit "$status"
