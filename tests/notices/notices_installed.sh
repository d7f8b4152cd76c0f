#!/usr/bin/env bash
# Installs the build into a temporary folder, laid out as its package, and checks that the
# notices are where the About box says:
#   linux:   share/doc/quelvo-pro/ with `copyright` (Debian's machine-readable format, our MIT
#            licence), THIRD_PARTY_NOTICES.md and licenses/<id>.txt of every component the
#            Linux package links;
#   windows: licenses\ beside the program with LICENSE.txt, THIRD_PARTY_NOTICES.md, Qt's patch and
#            <id>.txt of every component the program or the installer ships.
# and that the programs are there: the app, quelvo-bank-check and quelvo-centre (in bin/ on
# Linux; at the top on Windows, with libpq's DLL beside them).
# Usage: notices_installed.sh SOURCE_DIR BUILD_DIR linux|windows
set -euo pipefail
src="$1" build="$2" platform="$3"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root" >/dev/null
status=0
fail() { echo "FAIL $*"; status=1; }
same() { cmp -s "$1" "$2" || fail "$(basename "$1") is missing from ${2#"$root"/}"; }

if [ "$platform" = linux ]; then
  doc="$root/share/doc/quelvo-pro"
  texts="$doc/licenses"
  shipped=" linux "
  [ "$(head -n1 "$doc/copyright" 2>/dev/null)" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "copyright is not in Debian's machine-readable format"
  grep -q '^License: Expat$' "$doc/copyright" || fail "copyright names no Expat (MIT) licence"
  grep -q '^ Permission is hereby granted, free of charge' "$doc/copyright" ||
    fail "copyright lacks the licence text"
  grep -q '^Copyright: .*The QUELVO PRO developers$' "$doc/copyright" ||
    fail "copyright lacks our copyright holder"
  same "$src/THIRD_PARTY_NOTICES.md" "$doc/THIRD_PARTY_NOTICES.md"
else
  texts="$root/licenses"
  shipped=" windows installer "
  [ -f "$root/quelvo-pro.exe" ] || fail "quelvo-pro.exe is not installed at the top"
  tr -d '\r' <"$texts/LICENSE.txt" 2>/dev/null | cmp -s "$src/LICENSE" - ||
    fail "LICENSE.txt is missing from licenses or is not LICENSE"
  grep -q $'^MIT License\r$' "$texts/LICENSE.txt" || fail "LICENSE.txt has no Windows line ends"
  same "$src/THIRD_PARTY_NOTICES.md" "$texts/THIRD_PARTY_NOTICES.md"
  same "$src/licenses/qt6-base-windows.patch" "$texts/qt6-base-windows.patch"
fi

while IFS=$'\t' read -r id name _ _ _ _ ships; do
  [[ -z "$id" || "$id" == \#* || "$id" == - ]] && continue
  here=0
  for s in $ships; do
    [[ "$shipped" == *" $s "* ]] && here=1
  done
  if [ "$here" = 1 ]; then
    same "$src/licenses/$id.txt" "$texts/$id.txt"
  elif [ -e "$texts/$id.txt" ]; then
    fail "$name is not shipped on $platform, yet its text is installed"
  fi
done <"$src/licenses/components.tsv"
same "$src/licenses/LGPL-3.txt" "$texts/LGPL-3.txt"
same "$src/licenses/GPL-3.txt" "$texts/GPL-3.txt"
if [ "$platform" = linux ]; then
  programs=("$root/bin/quelvo-pro" "$root/bin/quelvo-bank-check" "$root/bin/quelvo-centre")
else
  programs=("$root/quelvo-pro.exe" "$root/quelvo-bank-check.exe" "$root/quelvo-centre.exe"
    "$root/libpq.dll")
fi
for program in "${programs[@]}"; do
  [ -f "$program" ] || fail "${program#"$root"/} is not installed"
done
[ "$status" = 0 ] && echo "ok   $(ls "$texts" | wc -l) notice files installed for $platform"
exit "$status"
