#!/usr/bin/env bash
# Makes the README's picture of the Windows build: runs the screenshot tour of build-windows/
# under Wine on the real `windows` platform, on a virtual 1920x1080 X screen with a window
# manager, and keeps its subject selection and My Progress as docs/screenshots/windows_*.png.
# Run `make windows` first.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

out_dir="$QUELVO_REPO_DIR/docs/screenshots"
shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT

QT_QPA_PLATFORM="windows:fontengine=freetype" timeout -k 30 600 \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  status=0
  bash "$1" quelvo-screenshot-tour "$2" || status=$?
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
  exit "$status"
' shot "$QUELVO_REPO_DIR/scripts/windows/run.sh" "$shots"

for name in subject_selection my_progress; do
  cp "$shots/$name.png" "$out_dir/windows_$name.png"
  echo "[INFO] written $out_dir/windows_$name.png"
done
if [ -n "${QUELVO_KEEP_SHOTS:-}" ]; then
  cp -r "$shots" "$QUELVO_KEEP_SHOTS"
fi
