#!/usr/bin/env bash
# Runs a program of the Windows build under Wine: scripts/windows/run.sh PROGRAM [ARGS...]
#
# PROGRAM is `quelvo-pro`, `quelvo-bank-check`, a test's name or a path to an .exe. The
# program runs in the build's private Wine prefix (build-windows/wineprefix) with the SDK's
# DLLs on WINEPATH. Qt variables (QT_*) reach the program: Wine passes none of them on, so
# they are handed over as WINEQT_*. Without QT_QPA_PLATFORM the program gets a real window
# (`windows`, with the FreeType font engine) when there is a display, else `offscreen`;
# QUELVO_WINE_QPA_PLATFORM overrides both.
# The CTest runs of the Windows build call this script for every test, with
# QUELVO_WINE_CAPTURE=1: the program's output then goes through a file and is printed when the
# program ends, so that a helper process Wine starts meanwhile (conhost.exe for a child
# process, say) cannot hold CTest's pipe open and make a finished test wait for its timeout.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [ARGS...]" >&2
  exit 2
fi
program="$1"
shift

build="$QUELVO_WINDOWS_BUILD_DIR"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "[ERROR] no Windows build in $build: run \`make windows\` first" >&2
  exit 2
fi
sdk="$(sed -n 's/^QUELVO_WINDOWS_SDK:[A-Z]*=//p' "$build/CMakeCache.txt")"

exe=""
if [ -f "$program" ]; then
  exe="$program"
elif [ -f "$program.exe" ]; then
  exe="$program.exe"
else
  exe="$(find "$build" -path "$build/wineprefix" -prune -o -path "$build/_CPack_Packages" -prune \
           -o -type f -name "$program.exe" -print 2>/dev/null | sort | head -n1)"
fi
if [ -z "$exe" ]; then
  echo "[ERROR] $program: no such program in $build" >&2
  exit 2
fi

# QUELVO_WINE_QPA_PLATFORM wins over QT_QPA_PLATFORM: a CTest run on the real window system
# overrides the offscreen platform that the tests' own environment sets.
if [ -n "${QUELVO_WINE_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM="$QUELVO_WINE_QPA_PLATFORM"
elif [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM="windows:fontengine=freetype"
  else
    export QT_QPA_PLATFORM=offscreen
  fi
fi
quelvo_wine_env "$build" "$sdk"
for name in $(compgen -e); do
  case "$name" in
    QT_*) export "WINE$name=${!name}" ;;
  esac
done
quelvo_wine_prefix "$build"
if [ -z "${QUELVO_WINE_CAPTURE:-}" ]; then
  exec "$QUELVO_WINE64" "$exe" "$@"
fi
output="$(mktemp)"
status=0
"$QUELVO_WINE64" "$exe" "$@" >"$output" 2>&1 </dev/null || status=$?
# Every test program writes a line before it does anything (gtest's "Running main()", Qt Test's
# "Start testing"). Under a loaded parallel run Wine now and then ends one with status 1 before
# a single byte of output, that is before its main: such a start is made once more, and said so.
# A test that fails, or a program that fails again, is reported as it is.
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
  echo "[run.sh] $(basename "$exe") ended with status $status before writing anything; started once more" >&2
  status=0
  "$QUELVO_WINE64" "$exe" "$@" >"$output" 2>&1 </dev/null || status=$?
fi
cat "$output"
# A failure is named with its status and the size of its output.
if [ "$status" -ne 0 ]; then
  echo "[run.sh] $(basename "$exe") ended with status $status after $(wc -c <"$output") bytes of output" >&2
fi
rm -f "$output"
exit "$status"
