#!/usr/bin/env bash
# The paint benchmark: paired runs of the floor program and the application's road under
# Xvfb + openbox at 1366x768, everything pinned to two cores, with paint_stamp preloaded.
#   bench/startup_paint/run_startup_paint.sh <build folder> [runs, 20] [cores, 0,1]
# Prints `name: value unit` lines (medians of the runs) and the ratios to the floor.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="$(cd "${1:?usage: run_startup_paint.sh <build folder> [runs] [cores]}" && pwd)"
RUNS="${2:-20}"
CORES="${3:-0,1}"
BIN="$BUILD_DIR"
SHIM="$BUILD_DIR/bench/startup_paint/paint_stamp.so"
for tool in Xvfb openbox taskset python3; do
  command -v "$tool" >/dev/null || { echo "[ERROR] $tool is missing" >&2; exit 1; }
done
for file in "$SHIM" "$BIN/paint_floor" "$BIN/paint_app"; do
  [ -e "$file" ] || { echo "[ERROR] $file is not built" >&2; exit 1; }
done

WORK="$(mktemp -d)"
cleanup() {
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "${X_PID:-}" ] && kill "$X_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A display number that is free.
DISPLAY_NUMBER=90
while [ -e "/tmp/.X${DISPLAY_NUMBER}-lock" ]; do DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1)); done
export DISPLAY=":$DISPLAY_NUMBER"
taskset -c "$CORES" Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
X_PID=$!
sleep 1
taskset -c "$CORES" openbox >/dev/null 2>&1 &
WM_PID=$!
sleep 1

unset QT_QPA_PLATFORM QT_SCALE_FACTOR
cd "$WORK"
run_one() {  # run_one <program> <log>
  : >"$2"
  QUELVO_PAINT_LOG="$2" LD_PRELOAD="$SHIM" taskset -c "$CORES" "$BIN/$1" \
    >"$2.out" 2>&1 || echo "[WARN] $1 failed: $(tail -n 1 "$2.out")" >&2
}
for i in $(seq 1 "$RUNS"); do
  # Paired: the floor and the application one after the other, in alternating order.
  if [ $((i % 2)) -eq 1 ]; then
    run_one paint_floor "$WORK/floor_$i.log"
    run_one paint_app "$WORK/app_$i.log"
  else
    run_one paint_app "$WORK/app_$i.log"
    run_one paint_floor "$WORK/floor_$i.log"
  fi
done
python3 "$HERE/summarize_paints.py" 1366x768 "$WORK"
# QUELVO_PAINT_KEEP=<folder>: the logs are kept there for a closer look.
if [ -n "${QUELVO_PAINT_KEEP:-}" ]; then
  mkdir -p "$QUELVO_PAINT_KEEP"
  cp "$WORK"/*.log "$QUELVO_PAINT_KEEP"/
fi
