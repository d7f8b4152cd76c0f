#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test QUELVO PRO, and any further
# packages named as arguments (the Windows road's). Only packages that are missing are
# installed; sudo is used when not root.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
  # Qt SQL's headers come with qt6-base-dev; its SQLite driver is a package of its own.
  libqt6sql6-sqlite
  # The centre edition: Qt SQL's PostgreSQL driver, and the server the tests start for themselves.
  libqt6sql6-psql postgresql-15 openssl
  # libpq's headers: the server's notices are taken from the driver's connections.
  libpq-dev
  nlohmann-json3-dev libsimdjson-dev libhpdf-dev
  # Boost.Multiprecision (header-only): the calculator's decimal numbers.
  libboost-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils
  xvfb xauth openbox imagemagick fonts-noto-color-emoji fonts-dejavu-core
  # The screen-reader test: Orca on a private session bus with the accessibility bus, speaking
  # through speech-dispatcher and eSpeak NG into a null sound device; keys sent with xdotool.
  orca at-spi2-core dbus-daemon speech-dispatcher speech-dispatcher-espeak-ng espeak-ng xdotool
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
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
