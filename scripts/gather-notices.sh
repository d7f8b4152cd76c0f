#!/usr/bin/env bash
# Writes licenses/<id>.txt for every shipped row of licenses/components.tsv: a short header of
# ours, then the copyright file of the row's Debian source package as Debian ships it. Every
# licence that those files name under /usr/share/common-licenses/ (which Windows has not) is
# copied beside them as licenses/<NAME>.txt.
#
# The copyright file is read from the unpacked source of the Windows SDK
# (~/.cache/quelvo-pro/src/<package>-<version>/tree/debian/copyright) when it is there, else
# from /usr/share/doc/<package>/copyright of an installed binary package built from exactly
# that source version. Run it after changing a row or a pin; commit what it writes;
# scripts/check-notices.sh tells when it is due.
set -euo pipefail
# shellcheck source=windows/common.sh
source "$(dirname "$0")/windows/common.sh"
repo="$QUELVO_REPO_DIR"
out="$repo/licenses"

# The copyright file of source package $1 at version $2 (the path), or nothing.
copyright_of() {
  local pkg="$1" ver="$2" unpacked
  unpacked="$QUELVO_CACHE_DIR/src/$pkg-${ver//:/_}/tree/debian/copyright"
  if [ -f "$unpacked" ]; then
    echo "$unpacked"
    return 0
  fi
  local bin
  while read -r bin src srcver; do
    if [ "$src" = "$pkg" ] && [ "$srcver" = "$ver" ] && [ -f "/usr/share/doc/$bin/copyright" ]; then
      echo "/usr/share/doc/$bin/copyright"
      return 0
    fi
  done < <(dpkg-query -W -f='${Package} ${source:Package} ${source:Version}\n' 2>/dev/null)
  return 1
}

ships_text() {
  case "$1" in
    *windows*linux* | *linux*windows*) echo "the Windows program and the Linux package" ;;
    *windows*) echo "the Windows program" ;;
    *installer*) echo "the Windows installer" ;;
    *linux*) echo "the Linux package" ;;
  esac
}

qt_note() {  # PKG VERSION
  cat <<EOF
QUELVO PRO uses Qt under the GNU Lesser General Public License version 3 (LGPL-3.0, whose
full text is in LGPL-3.txt, completed by GPL-3.txt, in this folder). The program links Qt
dynamically: on Windows, Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, Qt6Sql.dll and the plugins
beside quelvo-pro.exe are Qt's own libraries and can be replaced by your own build of the same
Qt version; on Linux the program uses the Qt libraries of the Debian system.

The source of the Windows build of Qt is Debian's source package $1 $2:
    apt-get source $1=$2
    https://snapshot.debian.org/package/$1/${2//+/%2B}/
It is configured with the flags of QUELVO_QT_CONFIGURE_FLAGS in scripts/windows/common.sh of
the QUELVO PRO source, and changed in one file by patch_qtbase in scripts/windows/build-sdk.sh;
that change is in qt6-base-windows.patch in this folder.

EOF
}

component_header() {  # ID NAME VERSION LICENCE PKG PKGVER SHIPS
  printf '%s %s\n' "$2" "$3"
  printf 'Licence: %s\n' "$4"
  printf 'Shipped in: %s\n' "$(ships_text "$7")"
  printf 'Debian source package: %s %s\n\n' "$5" "$6"
  [ "$1" = qt6-base ] && qt_note "$5" "$6"
  cat <<'EOF'
Where the text below names a licence in /usr/share/common-licenses/, that licence's full text
is in the file of the same name with .txt added, in this folder; the GNU Free Documentation
Licence is left out, as it covers only documentation that the packages do not contain.
The copyright file of the Debian source package follows as Debian ships it.
======================================================================================
EOF
}

status=0
declare -A common=()
while IFS=$'\t' read -r id name version licence source _packages ships; do
  [[ -z "$id" || "$id" == \#* || "$id" == - ]] && continue
  pkg="${source%%=*}" ver="${source#*=}"
  if ! file="$(copyright_of "$pkg" "$ver")"; then
    echo "[ERROR] no copyright file for $pkg $ver: unpack its source or install it" >&2
    status=1
    continue
  fi
  {
    component_header "$id" "$name" "$version" "$licence" "$pkg" "$ver" "$ships"
    cat "$file"
  } >"$out/$id.txt"
  echo "[INFO] $id.txt from $file"
  while read -r name_; do
    common["$name_"]=1
  done < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$file" |
             sed 's|.*/||' | sort -u)
done <"$out/components.tsv"

# Our change to Qt's source for the Windows build, as a patch against Debian's source.
qt_patch() {
  local pin="" s
  for s in "${QUELVO_SDK_SOURCES[@]}"; do
    [ "${s%%=*}" = qt6-base ] && pin="$s"
  done
  local dir="$QUELVO_CACHE_DIR/src/qt6-base-${pin#*=}" file=src/corelib/text/qregularexpression.cpp
  local orig
  orig="$(ls "$dir"/dl/*.orig.tar.* 2>/dev/null | head -n1 || true)"
  if [ -z "$orig" ] || ! grep -q 'static thread_local pcre2_jit_stack_16 \*jitStacks = nullptr;' "$dir/tree/$file"; then
    echo "[ERROR] qt6-base-windows.patch: the patched Qt source of the Windows SDK is not there" >&2
    return 1
  fi
  local tmp
  tmp="$(mktemp -d)"
  tar -xf "$orig" -C "$tmp" --wildcards "*/$file"
  mkdir -p "$tmp/a/${file%/*}" "$tmp/b/${file%/*}"
  mv "$tmp"/qtbase*/"$file" "$tmp/a/$file"
  cp "$dir/tree/$file" "$tmp/b/$file"
  (cd "$tmp" && diff -u --label "a/$file" --label "b/$file" "a/$file" "b/$file") >"$out/qt6-base-windows.patch" || true
  rm -rf "$tmp"
  echo "[INFO] qt6-base-windows.patch"
}
qt_patch || status=1

for name_ in "${QUELVO_UNSHIPPED_LICENCES[@]}"; do
  unset "common[$name_]"
done
for name_ in "${!common[@]}"; do
  if [ -f "/usr/share/common-licenses/$name_" ]; then
    cp -L "/usr/share/common-licenses/$name_" "$out/$name_.txt"
  else
    echo "[ERROR] /usr/share/common-licenses/$name_ is missing" >&2
    status=1
  fi
done
exit "$status"
