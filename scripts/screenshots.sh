#!/usr/bin/env bash
# Makes the README screenshots: builds the screenshot tour and runs it on virtual X screens
# with a window manager (without one, full-screen windows keep their size hint), writing
# docs/screenshots/*.png (1920x1080) and the small and scaled set-ups in sub-folders.
#   scripts/screenshots.sh [build folder]   (default: build)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-$ROOT/build}"
OUT_DIR="$ROOT/docs/screenshots"

for tool in xvfb-run openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "[ERROR] $tool is missing: run scripts/install-deps.sh" >&2
    exit 1
  fi
done

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja
fi
cmake --build "$BUILD_DIR" --target quelvo-screenshot-tour

# One run per screen set-up: "<screen> <QT_SCALE_FACTOR> <sub-folder> <picture width>". The
# first makes the README pictures; the others show the same screens on a 1366x768 laptop at
# 125 % and a 1920x1080 screen at 150 % (logical sizes of about 1093x614 and 1280x720).
SETUPS=(
  "1920x1080 1 . 960"
  "1366x768 1.25 1366x768_125 1366"
  "1920x1080 1.5 1920x1080_150 1920"
)

for setup in "${SETUPS[@]}"; do
  read -r screen scale folder width <<<"$setup"
  out="$OUT_DIR/$folder"
  mkdir -p "$out"
  rm -f "$out"/*.png
  # The inner script runs inside the X session: the window manager first, then the tour.
  xvfb-run -a -s "-screen 0 ${screen}x24" env -u QT_QPA_PLATFORM QT_SCALE_FACTOR="$scale" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    status=0
    "$1" "$2" "$3" || status=$?
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    exit "$status"
  ' tour "$BUILD_DIR/quelvo-screenshot-tour" "$out" "$width"
  echo "[INFO] screenshots for ${screen} at ${scale}x written to $out"
done
