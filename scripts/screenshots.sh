#!/usr/bin/env bash
# Makes the README screenshots: builds the screenshot tour and runs it on a virtual
# 1920x1080 X screen with a window manager (without one, full-screen windows keep their
# size hint), writing docs/screenshots/*.png at the windows' real sizes.
#   scripts/screenshots.sh [build folder]   (default: build)
# SCREENSHOTS_OUT names another folder to write them into (scripts/compare-screenshots.sh).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${1:-$ROOT/build}"
OUT_DIR="${SCREENSHOTS_OUT:-$ROOT/docs/screenshots}"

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
# The Windows build's own picture (scripts/windows/screenshot.sh) and the trainer's window's
# (made with the centre's test server) are not made here: keep them.
find "$OUT_DIR" -maxdepth 1 -name '*.png' ! -name 'windows_*' ! -name 'trainer_*' -delete

# Runs the tour inside a virtual X screen of the given size, the window manager first:
#   run_tour <width>x<height> [env assignments...] -- [tour arguments after the folder...]
run_tour() {
  local screen="$1"
  shift
  local envs=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
    envs+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  xvfb-run -a -s "-screen 0 ${screen}x24" env -u QT_QPA_PLATFORM "${envs[@]}" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    status=0
    "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    exit "$status"
  ' tour "$BUILD_DIR/quelvo-screenshot-tour" "${TOUR_OUT:-$OUT_DIR}" "$@"
}

run_tour 1920x1080
# The longest demo option on a 1366x768 laptop screen, at 100 % and at 125 %, full size.
run_tour 1366x768 -- long_option
mv "$OUT_DIR/exam_long_option.png" "$OUT_DIR/exam_long_option_1366x768.png"
run_tour 1366x768 QT_SCALE_FACTOR=1.25 -- long_option
mv "$OUT_DIR/exam_long_option.png" "$OUT_DIR/exam_long_option_1366x768_125.png"

# Every screen again on a 1366x768 laptop at 125 % and a 1920x1080 screen at 150 % (logical
# sizes of about 1093x614 and 1280x720), full size, each set in its own sub-folder.
for setup in "1366x768 1.25 1366x768_125" "1920x1080 1.5 1920x1080_150"; do
  read -r screen scale folder <<<"$setup"
  mkdir -p "$OUT_DIR/$folder"
  rm -f "$OUT_DIR/$folder"/*.png
  TOUR_OUT="$OUT_DIR/$folder" run_tour "$screen" QT_SCALE_FACTOR="$scale"
done

echo "[INFO] screenshots written to $OUT_DIR"
