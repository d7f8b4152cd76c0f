#!/usr/bin/env bash
# Makes the README screenshots: builds the screenshot tour and runs it on a virtual
# 1920x1080 X screen with a window manager (without one, full-screen windows keep their
# size hint), writing docs/screenshots/*.png.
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

mkdir -p "$OUT_DIR"
rm -f "$OUT_DIR"/*.png

# The inner script runs inside the X session: the window manager first, then the tour.
xvfb-run -a -s "-screen 0 1920x1080x24" env -u QT_QPA_PLATFORM bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  status=0
  "$1" "$2" || status=$?
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
  exit "$status"
' tour "$BUILD_DIR/quelvo-screenshot-tour" "$OUT_DIR"

echo "[INFO] screenshots written to $OUT_DIR"
