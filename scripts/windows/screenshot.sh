#!/usr/bin/env bash
# Makes the README's picture of the Windows build: runs the screenshot tour of build-windows/
# under Wine on the real `windows` platform, on a virtual 1920x1080 X screen with a window
# manager, and keeps its subject selection as docs/screenshots/windows_subject_selection.png.
# Run `make windows` first.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

out="$QUELVO_REPO_DIR/docs/screenshots/windows_subject_selection.png"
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

cp "$shots/subject_selection.png" "$out"
[ -n "${QUELVO_KEEP_SHOTS:-}" ] && cp -r "$shots" "$QUELVO_KEEP_SHOTS"
echo "[INFO] written $out"
