#!/usr/bin/env bash
# Builds the Windows build's tests (scripts/windows/build.sh) and runs them under Wine:
#   1. every CTest test on the offscreen platform, without a display;
#   2. the end-to-end test again on the real `windows` platform under xvfb-run (FreeType
#      font engine: Wine 8's GDI engine crashes on the colour emoji font).
# Every Wine run is bounded: CTest's per-test timeout, and timeouts around the rest.
#
#   JOBS  parallel tests and build jobs (default 4)
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

JOBS="${JOBS:-4}"
build="$QUELVO_WINDOWS_BUILD_DIR"
START=$(date +%s)

bash "$QUELVO_REPO_DIR/scripts/windows/build.sh"
sdk="$(sed -n 's/^QUELVO_WINDOWS_SDK:[A-Z]*=//p' "$build/CMakeCache.txt")"

unset DISPLAY WAYLAND_DISPLAY
quelvo_wine_env "$build" "$sdk"
# The PDF checks start Poppler's Linux tools from Wine, found in this folder.
export QUELVO_LINUX_TOOL_DIR="${QUELVO_LINUX_TOOL_DIR:-$(dirname "$(command -v pdftotext)")}"

stop_wineserver() {
  timeout 30 "$QUELVO_WINESERVER" -k >/dev/null 2>&1 || true
  timeout 30 "$QUELVO_WINESERVER" -w >/dev/null 2>&1 || true
}
trap stop_wineserver EXIT

stop_wineserver
quelvo_wine_prefix "$build"
# One wine server for the whole run, so that each test does not start its own.
"$QUELVO_WINESERVER" -p60

status=0
(cd "$build" && timeout -k 30 3000 ctest --output-on-failure -j "$JOBS" --timeout 600) || status=$?

# The real window system: a fresh server that starts Wine's desktop on the X display.
stop_wineserver
echo "[INFO] end-to-end test on the windows platform under xvfb-run"
e2e_status=0
QT_QPA_PLATFORM="windows:fontengine=freetype" timeout -k 30 900 \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  bash "$QUELVO_REPO_DIR/scripts/windows/run.sh" test_end_to_end || e2e_status=$?
if [ "$e2e_status" -ne 0 ]; then
  echo "[ERROR] end-to-end test on the windows platform failed ($e2e_status)" >&2
  status=1
else
  echo "[INFO] end-to-end test on the windows platform passed"
fi

echo "[INFO] test-windows took $(($(date +%s) - START)) s"
exit "$status"
