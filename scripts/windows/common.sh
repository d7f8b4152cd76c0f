# Shared settings of the Windows road (sourced, not run): the pinned Debian source versions,
# the cache folder of the cross SDK and its key, and the Wine environment.
# shellcheck shell=bash

QUELVO_REPO_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
QUELVO_TOOLCHAIN_FILE="$QUELVO_REPO_DIR/cmake/mingw-w64-x86_64.cmake"
QUELVO_MINGW_TRIPLE=x86_64-w64-mingw32
QUELVO_CACHE_DIR="${QUELVO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quelvo-pro}"
QUELVO_WINDOWS_BUILD_DIR="${QUELVO_WINDOWS_BUILD_DIR:-$QUELVO_REPO_DIR/build-windows}"

# Debian source packages of the SDK, pinned to versions the main archive keeps (the
# security suite's newer uploads of zlib and libpng are not always fetchable).
QUELVO_SDK_SOURCES=(
  "zlib=1:1.2.13.dfsg-1"
  "libpng1.6=1.6.39-2+deb12u5"
  "libharu=2.3.0+dfsg-1"
  "sqlite3=3.40.1-2+deb12u2"
  "simdjson=3.0.1-1"
  "nlohmann-json3=3.11.2-2"
  "googletest=1.12.1-0.2"
  "qt6-base=6.4.2+dfsg-10"
)
# Parts added to a finished SDK without building Qt again (each has its own stamp in the SDK
# folder, so an SDK built before they existed only gains them): OpenSSL and libpq for Qt's
# PostgreSQL driver, which is built from the same qtbase source against the installed Qt.
# Boost's headers are copied as Debian's libboost-dev installs them (header-only use).
QUELVO_SDK_ADDON_SOURCES=(
  "openssl=3.0.17-1~deb12u2"
  "postgresql-15=15.18-0+deb12u1"
)
QUELVO_SDK_BOOST_HEADERS=/usr/include/boost

# Qt's configure flags. Widgets with the windows and offscreen platforms and the windowsvista
# style; GIF, ICO and JPEG; the SQLite driver on the SDK's SQLite; FreeType beside GDI and
# DirectWrite, so a run can choose fontengine=freetype. Left out: what the app does not use
# (network, printing, D-Bus), Direct2D (a sixth of the build) and tablet events (Debian's
# source drops wintab). DirectWrite 3 goes with Direct2D: qtbase 6.4 builds its font database
# only together with Direct2D, yet the windows platform plugin asks for it whenever DirectWrite 3
# is on.
QUELVO_QT_CONFIGURE_FLAGS=(
  -release -opensource -confirm-license -xplatform win32-g++ -qt-host-path /usr
  -nomake examples -nomake tests
  -no-feature-tabletevent -no-feature-direct2d -no-feature-directwrite3
  -no-feature-network -no-feature-printsupport -no-dbus -no-icu -no-glib -no-zstd
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -gif -ico
  -sql-sqlite -system-sqlite -no-sql-odbc -no-sql-psql -no-sql-mysql -no-sql-ibase
)
# Licences that the Debian copyright files of what we ship name only for documentation (Qt's
# and GCC's manuals), which no package of ours contains: their texts are not copied into
# licenses/ (scripts/gather-notices.sh) nor required there (scripts/check-notices.sh).
QUELVO_UNSHIPPED_LICENCES=(GFDL-1.2 GFDL-1.3)

# Raised whenever build-sdk.sh builds a part differently, so that the SDK is built anew.
QUELVO_SDK_RECIPE=2

# Debian packages of the road itself: the cross compilers, Wine, NSIS and what unpacks and
# builds the sources (tclsh writes SQLite's single-file source).
QUELVO_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev wine wine64 nsis dpkg-dev tcl zip unzip xz-utils libboost-dev perl
)

# Debian installs the 64-bit loader outside PATH.
QUELVO_WINE64="$(command -v wine64 || echo /usr/lib/wine/wine64)"
QUELVO_WINESERVER="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

quelvo_host_qt_cmake_dir() {
  # The multiarch CMake folder of the Linux Qt, the one holding Qt6HostInfo.
  local info
  info="$(dpkg -L qt6-base-dev 2>/dev/null | grep '/Qt6HostInfo/Qt6HostInfoConfig.cmake$' | head -n1)"
  if [ -z "$info" ]; then
    echo "[ERROR] Qt6HostInfo not found: install qt6-base-dev" >&2
    return 1
  fi
  dirname "$(dirname "$info")"
}

# The SDK's key: the pinned versions, Qt's flags, the recipe's revision, the toolchain file
# and the compilers' version. Any change gives a new SDK folder beside the old ones.
quelvo_sdk_key() {
  {
    printf '%s\n' "${QUELVO_SDK_SOURCES[@]}" "${QUELVO_QT_CONFIGURE_FLAGS[@]}" "recipe $QUELVO_SDK_RECIPE"
    cat "$QUELVO_TOOLCHAIN_FILE"
    "$QUELVO_MINGW_TRIPLE-g++-posix" --version 2>/dev/null | head -n1
    "$QUELVO_MINGW_TRIPLE-gcc-posix" -dumpfullversion 2>/dev/null
  } | sha256sum | cut -c1-16
}

quelvo_sdk_dir() {
  echo "$QUELVO_CACHE_DIR/windows-sdk-$(quelvo_sdk_key)"
}

# Folders holding the DLLs that the Windows programs load: the SDK's and the compiler's
# run-time (libstdc++, libgcc_s, winpthread).
quelvo_dll_dirs() {
  local sdk="$1"
  local gcc_dir
  gcc_dir="$(dirname "$("$QUELVO_MINGW_TRIPLE-g++-posix" -print-libgcc-file-name)")"
  printf '%s\n' "$sdk/bin" "$gcc_dir" "/usr/$QUELVO_MINGW_TRIPLE/lib"
}

# Wine's environment for running the Windows build: a private prefix inside the build folder
# (a default prefix links Desktop and Documents to the real home), no menu entries written
# into ~/.local, quiet, and the Qt variables under Wine's WINE-prefixed names (Wine passes no
# QT_* variable on to a Windows process).
quelvo_wine_env() {
  local build="$1" sdk="$2"
  export WINEPREFIX="$build/wineprefix"
  # Wine reads and writes Unix file names in the locale's encoding: UTF-8, whatever the caller has.
  export LC_ALL=C.UTF-8
  export WINEARCH=win64
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  local winepath="" dir
  while IFS= read -r dir; do
    winepath="${winepath:+$winepath;}Z:${dir//\//\\}"
  done < <(quelvo_dll_dirs "$sdk")
  export WINEPATH="$winepath"
  export WINEQT_PLUGIN_PATH="Z:${sdk//\//\\}\\plugins"
  export WINEQT_QPA_FONTDIR="${QUELVO_FONT_DIR:-Z:\\usr\\share\\fonts\\truetype\\dejavu}"
  export WINEQT_FORCE_STDERR_LOGGING=1
}

# Creates the private prefix once, bounded in time: a first start of Wine can wait forever
# on a missing display or a dialog, so it runs without one, quietly, under a timeout.
quelvo_wine_prefix() {
  local build="$1"
  if [ -f "$WINEPREFIX/.quelvo-ready" ]; then
    return 0
  fi
  mkdir -p "$WINEPREFIX"
  (
    flock 8
    [ -f "$WINEPREFIX/.quelvo-ready" ] && exit 0
    echo "[INFO] Creating the Wine prefix $WINEPREFIX" >&2
    if ! env -u DISPLAY timeout -k 10 240 "$QUELVO_WINE64" wineboot -i >"$build/wineboot.log" 2>&1; then
      echo "[ERROR] wineboot did not finish (see $build/wineboot.log)" >&2
      timeout 30 "$QUELVO_WINESERVER" -k >/dev/null 2>&1 || true
      exit 1
    fi
    timeout 120 "$QUELVO_WINESERVER" -w || true
    # wineboot links the profile's Desktop, Documents, Music... to the real home folder:
    # they become plain folders of the prefix, so that nothing a program writes lands there.
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$link" ]; then
        rm -f "$link" && mkdir -p "$link"
      fi
    done
    touch "$WINEPREFIX/.quelvo-ready"
  ) 8>"$build/wineprefix.lock"
}
