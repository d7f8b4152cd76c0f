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
export QUELVO_WINE_CAPTURE=1
# The PDF checks start Poppler's Linux tools from Wine, found in this folder.
export QUELVO_LINUX_TOOL_DIR="${QUELVO_LINUX_TOOL_DIR:-$(dirname "$(command -v pdftotext)")}"

stop_wineserver() {
  timeout 30 "$QUELVO_WINESERVER" -k >/dev/null 2>&1 || true
  timeout 30 "$QUELVO_WINESERVER" -w >/dev/null 2>&1 || true
}
trap stop_wineserver EXIT

# One wine server for the whole run, so that each test does not start its own, with Wine's
# own background processes started once here: started by a test, they would inherit its
# output pipe and keep it open after the test ends (and CTest would wait for it).
start_wineserver() {
  stop_wineserver
  quelvo_wine_prefix "$build"
  "$QUELVO_WINESERVER" -p </dev/null >/dev/null 2>&1
  timeout -k 10 120 "$QUELVO_WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

start_wineserver
status=0
(cd "$build" && timeout -k 30 3000 ctest --output-on-failure -j "$JOBS" --timeout 600) || status=$?
stop_wineserver

# The real window system: the end-to-end test once more, in a fresh Wine session on the X
# display, on the `windows` platform instead of the tests' offscreen one.
echo "[INFO] end-to-end test on the windows platform under xvfb-run"
e2e_status=0
QUELVO_WINE_QPA_PLATFORM="windows:fontengine=freetype" timeout -k 30 900 \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    source "$1/scripts/windows/common.sh"
    "$QUELVO_WINESERVER" -p </dev/null >/dev/null 2>&1
    timeout -k 10 120 "$QUELVO_WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
    status=0
    (cd "$2" && ctest --output-on-failure --timeout 600 -R "^test_end_to_end\$") || status=$?
    timeout 30 "$QUELVO_WINESERVER" -k >/dev/null 2>&1 || true
    exit "$status"
  ' e2e "$QUELVO_REPO_DIR" "$build" || e2e_status=$?
if [ "$e2e_status" -ne 0 ]; then
  echo "[ERROR] end-to-end test on the windows platform failed ($e2e_status)" >&2
  status=1
else
  echo "[INFO] end-to-end test on the windows platform passed"
fi

echo "[INFO] test-windows took $(($(date +%s) - START)) s"
exit "$status"
