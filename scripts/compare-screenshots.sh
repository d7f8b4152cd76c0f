#!/usr/bin/env bash
# Takes the screenshot tour again into a temporary folder and compares every picture with the
# one kept in docs/screenshots, pixel for pixel (ImageMagick's `compare -metric AE`). A picture
# that differs is listed with the boxes around its differing pixels, for a person to judge: the
# pulsing texts of the splash and the goodbye screen, and the seconds of the exam clock, move
# between two runs of the same build (the tour's exam clock stands still).
#   scripts/compare-screenshots.sh [build folder]   (default: build)
# SCREENSHOTS_FRESH names the folder to take the new pictures into and keep them (it is
# emptied first); without it they go into a temporary folder that is removed.
# Exit status: 0 when every picture is the same, 1 when one differs, is missing or is new.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-$ROOT/build}"
KEPT="$ROOT/docs/screenshots"

for tool in compare convert identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "[ERROR] $tool is missing (ImageMagick): run scripts/install-deps.sh" >&2
    exit 2
  fi
done

if [ -n "${SCREENSHOTS_FRESH:-}" ]; then
  FRESH="$SCREENSHOTS_FRESH"
  rm -rf "$FRESH"
  mkdir -p "$FRESH"
else
  FRESH="$(mktemp -d)"
  trap 'rm -rf "$FRESH"' EXIT
fi
SCREENSHOTS_OUT="$FRESH" bash "$ROOT/scripts/screenshots.sh" "$BUILD_DIR" >"$FRESH.log" 2>&1 || {
  cat "$FRESH.log" >&2
  rm -f "$FRESH.log"
  exit 2
}
rm -f "$FRESH.log"

status=0
# The Windows build's own pictures and the trainer's window's are not taken by the tour.
while IFS= read -r name; do
  kept="$KEPT/$name"
  fresh="$FRESH/$name"
  if [ ! -f "$kept" ]; then
    echo "new:     $name"
    status=1
    continue
  fi
  if [ ! -f "$fresh" ]; then
    echo "missing: $name"
    status=1
    continue
  fi
  if [ "$(identify -format '%wx%h' "$kept")" != "$(identify -format '%wx%h' "$fresh")" ]; then
    echo "size:    $name $(identify -format '%wx%h' "$kept") -> $(identify -format '%wx%h' "$fresh")"
    status=1
    continue
  fi
  pixels="$(compare -metric AE "$kept" "$fresh" null: 2>&1 || true)"
  if [ "$pixels" = "0" ]; then
    echo "same:    $name"
    continue
  fi
  # All differing pixels, and those off by more than a quarter of a channel's range: the
  # pictures keep 64 colours each, so a small change (a clock digit, a pulse's colour) can move
  # the palette and with it faint edges all over the picture.
  box="$(convert "$kept" "$fresh" -compose difference -composite -threshold 0 -format '%@' info:)"
  strong="$(convert "$kept" "$fresh" -compose difference -composite -separate \
    -evaluate-sequence max -threshold 25% -format '%[fx:round(mean*w*h)] within %@' info: 2>/dev/null)"
  echo "differs: $name: $pixels pixels within $box; by more than 25 %: $strong"
  status=1
done < <( (cd "$KEPT" && find . -name '*.png' ! -name 'windows_*' ! -name 'trainer_*'; cd "$FRESH" && find . -name '*.png') |
  sed 's|^\./||' | sort -u)
exit "$status"
