#!/usr/bin/env bash
# scripts/check-notices.sh on a copy of the tree, changed one way at a time: each change must
# make it fail and name what lacks its notice; the unchanged copy must pass.
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts/windows"
  cp "$src/scripts/check-notices.sh" "$src/scripts/install-deps.sh" "$work/tree/scripts/"
  cp "$src/scripts/windows/common.sh" "$work/tree/scripts/windows/"
  cp -r "$src/licenses" "$work/tree/"
  cp "$src/LICENSE" "$src/THIRD_PARTY_NOTICES.md" "$work/tree/"
}

# CASE: a name; a command run in the copy; the text the check's output must hold.
expect_failure() {
  local name="$1" change="$2" wanted="$3" out
  fresh_copy
  (cd "$work/tree" && eval "$change")
  if out="$(bash "$work/tree/scripts/check-notices.sh" "$work/tree" 2>&1)"; then
    echo "FAIL $name: the check passed"
    failures=$((failures + 1))
  elif ! grep -qF -- "$wanted" <<<"$out"; then
    echo "FAIL $name: the check failed without \"$wanted\":"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

fresh_copy
if ! bash "$work/tree/scripts/check-notices.sh" "$work/tree"; then
  echo "FAIL the unchanged copy does not pass"
  exit 1
fi

expect_failure "an extra pinned source" \
  "sed -i 's/^  \"qt6-base=/  \"libxml2=2.9.14+dfsg-1.3~deb12u1\"\n&/' scripts/windows/common.sh" \
  "libxml2=2.9.14+dfsg-1.3~deb12u1 is pinned in scripts/windows/common.sh but has no notice"
expect_failure "a pin moved to another version" \
  "sed -i 's/\"zlib=1:1.2.13.dfsg-1\"/\"zlib=1:1.3.dfsg-1\"/' scripts/windows/common.sh" \
  "zlib=1:1.3.dfsg-1 is pinned in scripts/windows/common.sh but its notice is of zlib=1:1.2.13.dfsg-1"
expect_failure "an extra package in install-deps.sh" \
  "sed -i 's/^  nlohmann-json3-dev /  libxml2-dev nlohmann-json3-dev /' scripts/install-deps.sh" \
  "the package libxml2-dev is installed by the project's scripts but named in no row"
expect_failure "an extra package of the Windows road" \
  "sed -i 's/ wine wine64 nsis / wine wine64 nsis libz-mingw-w64 /' scripts/windows/common.sh" \
  "the package libz-mingw-w64 is installed by the project's scripts but named in no row"
expect_failure "a text file missing" "rm licenses/libharu.txt" \
  "libharu: licenses/libharu.txt is missing"
expect_failure "a text file of another source version" \
  "sed -i 's/^Debian source package: sqlite3 .*/Debian source package: sqlite3 3.39.0-1/' licenses/sqlite.txt" \
  "SQLite: licenses/sqlite.txt is not the notice of sqlite3=3.40.1-2+deb12u2"
expect_failure "a common licence text missing" "rm licenses/LGPL-3.txt" \
  "names LGPL-3, which is not in licenses/"
expect_failure "a component left out of THIRD_PARTY_NOTICES.md" \
  "sed -i '/^| simdjson |/d' THIRD_PARTY_NOTICES.md" \
  "simdjson 3.0.1 (Apache-2.0 OR MIT) is not listed in THIRD_PARTY_NOTICES.md"
expect_failure "another licence of ours" "sed -i '1s/.*/BSD Zero Clause License/' LICENSE" \
  "LICENSE is not the MIT licence of the QUELVO PRO developers"

exit $((failures > 0))
