#!/usr/bin/env bash
# Builds the cross "SDK" of the Windows road once: Qt (qtbase), SQLite, zlib,
# libpng, libharu, simdjson, nlohmann-json, GoogleTest, OpenSSL, libpq and Qt's PostgreSQL
# driver, all from Debian source packages, compiled with mingw-w64 (-posix) through
# cmake/mingw-w64-x86_64.cmake, plus Boost's headers as Debian installs them.
#
# The SDK goes to ~/.cache/quelvo-pro/windows-sdk-KEY (KEY: the pinned versions, this script,
# the toolchain file and the compilers' version), so a second build costs nothing. Each part
# leaves a stamp, so a broken run goes on where it stopped. Prints the SDK folder last.
#
#   SDK_JOBS   parallel jobs for Qt (default 6)
#   JOBS       parallel jobs for the small libraries (default 4)
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

SDK_JOBS="${SDK_JOBS:-6}"
JOBS="${JOBS:-4}"
SDK="$(quelvo_sdk_dir)"
SRC="$QUELVO_CACHE_DIR/src"
WORK="$QUELVO_CACHE_DIR/work-$(basename "$SDK")"
mkdir -p "$QUELVO_CACHE_DIR" "$SRC"

log() { echo "[INFO] sdk: $*" >&2; }

# One SDK build at a time per cache folder; a second caller waits and then finds it done.
exec 9>"$QUELVO_CACHE_DIR/windows-sdk.lock"
flock 9

# `apt-get source` needs deb-src entries; they are added where missing (deb822 files get the
# deb-src type beside deb, a classic sources.list gets deb-src copies of its deb lines).
ensure_deb_src() {
  if [ -n "$(apt-cache showsrc zlib 2>/dev/null | grep '^Package:' || true)" ]; then
    return 0
  fi
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  log "adding deb-src entries to the apt sources"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/quelvo-deb-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
}

# Unpacks PACKAGE=VERSION under $SRC and prints the source folder. Where the archive keeps only
# the upstream tarball (libharu's Debian part is not always there), the upstream tree is used.
fetch_source() {
  local wanted="$1" pkg="${1%%=*}" ver="${1#*=}"
  local dir="$SRC/$pkg-${ver//:/_}"
  if [ -f "$dir/.unpacked" ]; then
    echo "$dir/tree"
    return 0
  fi
  rm -rf "$dir" && mkdir -p "$dir/dl"
  log "fetching the source of $wanted"
  (cd "$dir/dl" && timeout 600 apt-get source -qq --download-only "$wanted" >"$dir/fetch.log" 2>&1) || true
  local dsc orig
  dsc="$(ls "$dir"/dl/*.dsc 2>/dev/null | head -n1 || true)"
  if [ -n "$dsc" ] && dpkg-source -x "$dsc" "$dir/tree" >>"$dir/fetch.log" 2>&1; then
    :
  else
    orig="$(ls "$dir"/dl/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1 || true)"
    if [ -z "$orig" ]; then
      echo "[ERROR] sdk: the source of $wanted could not be fetched (see $dir/fetch.log)" >&2
      return 1
    fi
    log "$pkg: only the upstream tarball is available, building from it"
    rm -rf "$dir/tree" && mkdir -p "$dir/tree"
    tar -xf "$orig" -C "$dir/tree" --strip-components=1
  fi
  touch "$dir/.unpacked"
  echo "$dir/tree"
}

source_spec() {
  local s
  for s in "${QUELVO_SDK_SOURCES[@]}" "${QUELVO_SDK_ADDON_SOURCES[@]}"; do
    [ "${s%%=*}" = "$1" ] && { echo "$s"; return 0; }
  done
  return 1
}

# A part's stamp holds what it was built from, so that a new pin of an add-on part builds it
# again in the same SDK (the base parts are covered by the SDK's key).
part_recipe() {
  case "$1" in
    boost) grep -m1 'define BOOST_LIB_VERSION' "$QUELVO_SDK_BOOST_HEADERS/version.hpp" 2>/dev/null ;;
    openssl) source_spec openssl ;;
    libpq) source_spec postgresql-15 ;;
    qpsql) printf '%s %s\n' "$(source_spec qt6-base)" "$(source_spec postgresql-15)" ;;
    *) echo "$1" ;;
  esac
}
done_part() { [ -f "$SDK/.done-$1" ] && [ "$(cat "$SDK/.done-$1")" = "$(part_recipe "$1")" ]; }
done_base_part() { [ -f "$SDK/.done-$1" ]; }
mark_part() { part_recipe "$1" >"$SDK/.done-$1"; log "$1 done ($(($(date +%s) - START)) s so far)"; }

CROSS=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$QUELVO_TOOLCHAIN_FILE" -DQUELVO_WINDOWS_SDK="$SDK"
       -DCMAKE_INSTALL_PREFIX="$SDK" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
       -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

cmake_part() {  # NAME SOURCE_DIR [CMAKE ARGS...]
  local name="$1" src="$2"
  shift 2
  rm -rf "$WORK/$name"
  cmake -S "$src" -B "$WORK/$name" "${CROSS[@]}" "$@" >"$WORK/$name.log" 2>&1 ||
    { tail -n 30 "$WORK/$name.log" >&2; return 1; }
  cmake --build "$WORK/$name" -j "$JOBS" >>"$WORK/$name.log" 2>&1 &&
    cmake --install "$WORK/$name" >>"$WORK/$name.log" 2>&1 ||
    { tail -n 30 "$WORK/$name.log" >&2; return 1; }
}

build_zlib() {
  local src
  src="$(fetch_source "$(source_spec zlib)")"
  # Debian's source drops win32/zlib1.rc, which zlib's CMake build compiles into its DLL.
  if [ ! -f "$src/win32/zlib1.rc" ]; then
    mkdir -p "$src/win32"
    printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nBEGIN\nEND\n' >"$src/win32/zlib1.rc"
  fi
  cmake_part zlib "$src"
  # Static linking only: the import library and DLL go, the static library takes the plain name.
  rm -f "$SDK/lib/libzlib.dll.a" "$SDK/bin/libzlib.dll"
  mv -f "$SDK/lib/libzlibstatic.a" "$SDK/lib/libz.a"
}

build_libpng() {
  local src
  src="$(fetch_source "$(source_spec libpng1.6)")"
  cmake_part libpng "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$SDK/lib/libz.a" -DZLIB_INCLUDE_DIR="$SDK/include"
}

build_libharu() {
  local src
  src="$(fetch_source "$(source_spec libharu)")"
  cmake_part libharu "$src" -DLIBHPDF_SHARED=OFF -DLIBHPDF_STATIC=ON -DLIBHPDF_EXAMPLES=OFF \
    -DZLIB_LIBRARY="$SDK/lib/libz.a" -DZLIB_INCLUDE_DIR="$SDK/include" \
    -DPNG_LIBRARY="$SDK/lib/libpng.a" -DPNG_PNG_INCLUDE_DIR="$SDK/include"
  # libharu names its static library hpdfs; the project looks for hpdf.
  if [ -f "$SDK/lib/libhpdfs.a" ]; then
    mv -f "$SDK/lib/libhpdfs.a" "$SDK/lib/libhpdf.a"
  fi
  test -f "$SDK/include/hpdf.h" && test -f "$SDK/lib/libhpdf.a"
}

build_sqlite() {
  local src
  src="$(fetch_source "$(source_spec sqlite3)")"
  # The single-file source is generated by the upstream build (with tclsh) on the host, then
  # compiled for Windows into a static library.
  local w="$WORK/sqlite"
  rm -rf "$w" && mkdir -p "$w"
  (cd "$w" && "$src/configure" >"$w/configure.log" 2>&1 && make -j "$JOBS" sqlite3.c >"$w/make.log" 2>&1) ||
    { tail -n 30 "$w/make.log" "$w/configure.log" >&2 2>/dev/null; return 1; }
  "$QUELVO_MINGW_TRIPLE-gcc-posix" -O2 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_THREADSAFE=1 \
    -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_JSON1 -c "$w/sqlite3.c" -o "$w/sqlite3.o"
  mkdir -p "$SDK/lib" "$SDK/include"
  rm -f "$SDK/lib/libsqlite3.a"
  "$QUELVO_MINGW_TRIPLE-gcc-ar-posix" rcs "$SDK/lib/libsqlite3.a" "$w/sqlite3.o"
  cp "$w/sqlite3.h" "$src/src/sqlite3ext.h" "$SDK/include/" 2>/dev/null || cp "$w/sqlite3.h" "$SDK/include/"
}

build_simdjson() {
  local src
  src="$(fetch_source "$(source_spec simdjson)")"
  cmake_part simdjson "$src" -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=ON
}

build_nlohmann() {
  local src
  src="$(fetch_source "$(source_spec nlohmann-json3)")"
  cmake_part nlohmann "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

build_googletest() {
  local src
  src="$(fetch_source "$(source_spec googletest)")"
  cmake_part googletest "$src" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# QRegularExpression keeps a per-thread JIT stack in a thread_local std::unique_ptr. With
# mingw-w64's GCC 12 the destructors of such thread_local objects in a DLL run after their
# storage was released, so every thread that ran a match crashes when it ends (seen with the
# exam journal's worker thread). The stack becomes a plain thread_local pointer, which needs no
# destructor; a thread that needed a larger stack (past 32 KiB) leaves it behind when it ends.
patch_qtbase() {
  local file="$1/src/corelib/text/qregularexpression.cpp"
  grep -q 'static thread_local pcre2_jit_stack_16 \*jitStacks = nullptr;' "$file" && return 0
  sed -i \
    -e 's/^static thread_local std::unique_ptr<pcre2_jit_stack_16, PcreJitStackFree> jitStacks;$/static thread_local pcre2_jit_stack_16 *jitStacks = nullptr;/' \
    -e 's/^    return jitStacks.get();$/    return jitStacks;/' \
    -e 's/^        jitStacks.reset(pcre2_jit_stack_create_16(32 \* 1024, 512 \* 1024, NULL));$/        jitStacks = pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, NULL);/' \
    "$file"
  grep -q 'static thread_local pcre2_jit_stack_16 \*jitStacks = nullptr;' "$file" &&
    grep -q '        jitStacks = pcre2_jit_stack_create_16' "$file" &&
    ! grep -q 'jitStacks.get()\|jitStacks.reset' "$file"
}

build_qtbase() {
  local src host_cmake
  src="$(fetch_source "$(source_spec qt6-base)")"
  patch_qtbase "$src"
  host_cmake="$(quelvo_host_qt_cmake_dir)"
  local w="$WORK/qtbase"
  rm -rf "$w" && mkdir -p "$w"
  (cd "$w" && "$src/configure" -prefix "$SDK" "${QUELVO_QT_CONFIGURE_FLAGS[@]}" \
    -- -DCMAKE_TOOLCHAIN_FILE="$QUELVO_TOOLCHAIN_FILE" -DQUELVO_WINDOWS_SDK="$SDK" \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    -DSQLite3_INCLUDE_DIR="$SDK/include" -DSQLite3_LIBRARY="$SDK/lib/libsqlite3.a" \
    >"$w/configure.log" 2>&1) || { tail -n 40 "$w/configure.log" >&2; return 1; }
  cmake --build "$w" -j "$SDK_JOBS" >"$w/build.log" 2>&1 || { grep -m3 -A12 'FAILED:' "$w/build.log" >&2; return 1; }
  cmake --install "$w" >"$w/install.log" 2>&1 || { tail -n 30 "$w/install.log" >&2; return 1; }
  test -f "$SDK/plugins/platforms/qwindows.dll" && test -f "$SDK/plugins/platforms/qoffscreen.dll" &&
    test -f "$SDK/plugins/sqldrivers/qsqlite.dll" && test -f "$SDK/plugins/styles/qwindowsvistastyle.dll"
}

# Boost is used header-only (the calculator's decimal numbers): the headers are the same on
# every platform, so Debian's are copied as they are.
build_boost() {
  if [ ! -f "$QUELVO_SDK_BOOST_HEADERS/version.hpp" ]; then
    echo "[ERROR] sdk: Boost's headers are missing: install libboost-dev" >&2
    return 1
  fi
  rm -rf "$SDK/include/boost"
  cp -a "$QUELVO_SDK_BOOST_HEADERS" "$SDK/include/boost"
}

MINGW_TOOLS=(CC="$QUELVO_MINGW_TRIPLE-gcc-posix" CXX="$QUELVO_MINGW_TRIPLE-g++-posix"
             AR="$QUELVO_MINGW_TRIPLE-gcc-ar-posix" RANLIB="$QUELVO_MINGW_TRIPLE-gcc-ranlib-posix"
             RC="$QUELVO_MINGW_TRIPLE-windres" WINDRES="$QUELVO_MINGW_TRIPLE-windres")

# OpenSSL as DLLs (libcrypto-3-x64.dll, libssl-3-x64.dll), which libpq loads for sslmode.
build_openssl() {
  local src w="$WORK/openssl"
  src="$(fetch_source "$(source_spec openssl)")"
  rm -rf "$w" && mkdir -p "$w"
  (cd "$w" && env "${MINGW_TOOLS[@]}" perl "$src/Configure" mingw64 shared no-tests \
    --prefix="$SDK" --libdir=lib >"$w/configure.log" 2>&1) ||
    { tail -n 30 "$w/configure.log" >&2; return 1; }
  (cd "$w" && make -j "$SDK_JOBS" build_libs >"$w/make.log" 2>&1 &&
    make install_dev install_runtime_libs >"$w/install.log" 2>&1) ||
    { tail -n 30 "$w/make.log" "$w/install.log" >&2 2>/dev/null; return 1; }
  test -f "$SDK/bin/libssl-3-x64.dll" && test -f "$SDK/bin/libcrypto-3-x64.dll" &&
    test -f "$SDK/include/openssl/ssl.h"
}

# libpq only (the client library), with OpenSSL; the server is not built.
build_libpq() {
  local src w="$WORK/postgresql"
  src="$(fetch_source "$(source_spec postgresql-15)")"
  rm -rf "$w" && mkdir -p "$w"
  (cd "$w" && env "${MINGW_TOOLS[@]}" "$src/configure" --host="$QUELVO_MINGW_TRIPLE" \
    --prefix="$SDK" --with-ssl=openssl --without-readline --without-zlib --without-icu \
    --without-llvm --disable-nls --with-includes="$SDK/include" --with-libraries="$SDK/lib" \
    >"$w/configure.log" 2>&1) || { tail -n 30 "$w/configure.log" >&2; return 1; }
  (cd "$w" && make -C src/include -j "$JOBS" >"$w/make.log" 2>&1 &&
    make -C src/common -j "$JOBS" >>"$w/make.log" 2>&1 &&
    make -C src/port -j "$JOBS" >>"$w/make.log" 2>&1 &&
    make -C src/interfaces/libpq -j "$JOBS" >>"$w/make.log" 2>&1 &&
    make -C src/include install >"$w/install.log" 2>&1 &&
    make -C src/interfaces/libpq install >>"$w/install.log" 2>&1) ||
    { grep -m5 -B2 -A8 -i 'error' "$w/make.log" "$w/install.log" >&2 2>/dev/null; return 1; }
  # The DLL goes beside the other run-time DLLs.
  if [ -f "$SDK/lib/libpq.dll" ]; then
    mv -f "$SDK/lib/libpq.dll" "$SDK/bin/libpq.dll"
  fi
  test -f "$SDK/bin/libpq.dll" && test -f "$SDK/include/libpq-fe.h"
}

# Qt's PostgreSQL driver from the qtbase source the SDK was built from, as a standalone
# project against the installed Qt (Qt itself is not built again).
build_qpsql() {
  local src host_cmake w="$WORK/qpsql"
  src="$(fetch_source "$(source_spec qt6-base)")"
  host_cmake="$(quelvo_host_qt_cmake_dir)"
  local pq_lib="$SDK/lib/libpq.dll.a"
  [ -f "$pq_lib" ] || pq_lib="$SDK/lib/libpq.a"
  rm -rf "$w"
  "$SDK/bin/qt-cmake" -S "$src/src/plugins/sqldrivers" -B "$w" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DQUELVO_WINDOWS_SDK="$SDK" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" -DFEATURE_sql_psql=ON -DFEATURE_sql_sqlite=OFF \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF \
    -DPostgreSQL_INCLUDE_DIR="$SDK/include" -DPostgreSQL_LIBRARY="$pq_lib" \
    >"$WORK/qpsql.log" 2>&1 || { tail -n 40 "$WORK/qpsql.log" >&2; return 1; }
  cmake --build "$w" -j "$JOBS" >>"$WORK/qpsql.log" 2>&1 &&
    cmake --install "$w" >>"$WORK/qpsql.log" 2>&1 || { tail -n 30 "$WORK/qpsql.log" >&2; return 1; }
  test -f "$SDK/plugins/sqldrivers/qsqlpsql.dll"
}

BASE_PARTS=(zlib libpng libharu sqlite simdjson nlohmann googletest qtbase)
ADDON_PARTS=(boost openssl libpq qpsql)

# A finished SDK is used as it is; one finished before the add-on parts existed gains them.
all_done() {
  local part
  for part in "${ADDON_PARTS[@]}"; do
    done_part "$part" || return 1
  done
  [ -f "$SDK/.complete" ]
}
if all_done; then
  echo "$SDK"
  exit 0
fi
mkdir -p "$SDK" "$WORK"
START=$(date +%s)

ensure_deb_src
for part in "${BASE_PARTS[@]}"; do
  if ! done_base_part "$part"; then
    log "building $part"
    "build_$part"
    mark_part "$part"
  fi
done
for part in "${ADDON_PARTS[@]}"; do
  if ! done_part "$part"; then
    log "building $part"
    "build_$part"
    mark_part "$part"
  fi
done

rm -rf "$WORK"
touch "$SDK/.complete"
log "ready in $SDK ($(($(date +%s) - START)) s)"
echo "$SDK"
