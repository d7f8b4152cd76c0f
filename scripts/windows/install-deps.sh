#!/usr/bin/env bash
# Installs the Debian packages of the Windows road (cross compilers, Wine, NSIS, the source
# unpacking tools) on top of the project's own (scripts/install-deps.sh). Only missing
# packages are installed.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

bash "$QUELVO_REPO_DIR/scripts/install-deps.sh"

missing=()
for p in "${QUELVO_WINDOWS_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "[INFO] Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
