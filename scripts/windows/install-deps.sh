#!/usr/bin/env bash
# Installs the Debian packages of the Windows road (cross compilers, Wine, NSIS, the source
# unpacking tools) together with the project's own (scripts/install-deps.sh). Only missing
# packages are installed.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

bash "$QUELVO_REPO_DIR/scripts/install-deps.sh" "${QUELVO_WINDOWS_PACKAGES[@]}"
