#!/usr/bin/env bash
# Builds the Windows release into build-windows/ with mingw-w64 and the cross SDK
# (scripts/windows/build-sdk.sh, built once and cached). With --package it also writes the
# portable zip and the NSIS installer (build-windows/quelvo-pro-VERSION-win64.{zip,exe}).
#
#   JOBS      parallel jobs for the app (default 4)
#   SDK_JOBS  parallel jobs for Qt when the SDK is built (default 6)
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

package=0
[ "${1:-}" = "--package" ] && package=1
JOBS="${JOBS:-4}"
build="$QUELVO_WINDOWS_BUILD_DIR"

bash "$QUELVO_REPO_DIR/scripts/windows/install-deps.sh"
sdk="$(bash "$QUELVO_REPO_DIR/scripts/windows/build-sdk.sh" | tail -n1)"
host_cmake="$(quelvo_host_qt_cmake_dir)"

# The tests run under Wine through run.sh (CTest's emulator); GoogleTest lists its cases at
# test time, so nothing Windows runs during the build.
cmake -S "$QUELVO_REPO_DIR" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$QUELVO_TOOLCHAIN_FILE" \
  -DQUELVO_WINDOWS_SDK="$sdk" \
  -DCMAKE_PREFIX_PATH="$sdk" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DQUELVO_BUILD_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$QUELVO_REPO_DIR/scripts/windows/run.sh"
cmake --build "$build" -j "$JOBS"

if [ "$package" = 1 ]; then
  (cd "$build" && cpack -G ZIP && cpack -G NSIS)
  ls -l "$build"/quelvo-pro-*-win64.zip "$build"/quelvo-pro-*-win64.exe
fi
