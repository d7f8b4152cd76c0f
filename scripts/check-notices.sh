#!/usr/bin/env bash
# Fails when something the project installs, pins or ships has no notice (run by CTest):
#   - every Debian source package pinned in QUELVO_SDK_SOURCES or QUELVO_SDK_ADDON_SOURCES
#     (scripts/windows/common.sh) has a row of licenses/components.tsv with that very version;
#   - every package that scripts/install-deps.sh or the Windows road installs is in a row;
#   - every shipped row has its licenses/<id>.txt, written from that row's Debian source
#     (else scripts/gather-notices.sh is due), and is listed in THIRD_PARTY_NOTICES.md;
#   - every licence those texts name in /usr/share/common-licenses/ is in licenses/ too;
#   - LICENSE is the MIT licence of the QUELVO PRO developers.
# A row naming a package that no script installs any more is only warned about.
# Usage: check-notices.sh [REPO]   (REPO: the source tree, the one holding this script by default)
set -euo pipefail
repo="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
# shellcheck source=windows/common.sh
source "$repo/scripts/windows/common.sh"
manifest="$repo/licenses/components.tsv"
errors=0
fail() {
  echo "[ERROR] $*" >&2
  errors=$((errors + 1))
}

# The packages of install-deps.sh's PACKAGES list (its comments, quotes and "$@" left out).
install_packages() {
  sed -n '/^PACKAGES=(/,/^)/p' "$repo/scripts/install-deps.sh" | sed -e '1d' -e '$d' -e 's/#.*//' |
    tr ' ' '\n' | grep -v '^"\$@"$' | grep -v '^$' || true
}

declare -A row_source=() row_package=()
ids=()
while IFS=$'\t' read -r id name version licence source packages ships; do
  [[ -z "$id" || "$id" == \#* ]] && continue
  if [ -z "$ships" ]; then
    fail "licenses/components.tsv: a row has fewer than seven columns: $id $name"
    continue
  fi
  [ "$source" != - ] && row_source["${source%%=*}"]="$source"
  for p in $packages; do
    [ "$p" != - ] && row_package["$p"]="$id"
  done
  if [ "$ships" != none ]; then
    ids+=("$id")
    text="$repo/licenses/$id.txt"
    if [ ! -s "$text" ]; then
      fail "$name: licenses/$id.txt is missing (run scripts/gather-notices.sh)"
    elif ! grep -qxF "Debian source package: ${source%%=*} ${source#*=}" "$text"; then
      fail "$name: licenses/$id.txt is not the notice of ${source} (run scripts/gather-notices.sh)"
    fi
    if ! grep -qF "| $name | $version | $licence |" "$repo/THIRD_PARTY_NOTICES.md"; then
      fail "$name $version ($licence) is not listed in THIRD_PARTY_NOTICES.md"
    fi
  fi
done <"$manifest"

for pin in "${QUELVO_SDK_SOURCES[@]}" "${QUELVO_SDK_ADDON_SOURCES[@]}"; do
  pkg="${pin%%=*}"
  if [ -z "${row_source[$pkg]:-}" ]; then
    fail "$pin is pinned in scripts/windows/common.sh but has no notice in licenses/components.tsv"
  elif [ "${row_source[$pkg]}" != "$pin" ]; then
    fail "$pin is pinned in scripts/windows/common.sh but its notice is of ${row_source[$pkg]}"
  fi
done

declare -A installed=()
for p in $(install_packages) "${QUELVO_WINDOWS_PACKAGES[@]}"; do
  installed["$p"]=1
  if [ -z "${row_package[$p]:-}" ]; then
    fail "the package $p is installed by the project's scripts but named in no row of licenses/components.tsv"
  fi
done
# A package that no script installs any more is only worth a word: its row may go.
for p in "${!row_package[@]}"; do
  [ -n "${installed[$p]:-}" ] ||
    echo "[WARN] licenses/components.tsv names $p, which no install script installs any more" >&2
done

for id in "${ids[@]}"; do
  [ -f "$repo/licenses/$id.txt" ] || continue
  for name in $(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$repo/licenses/$id.txt" |
                sed 's|.*/||' | sort -u); do
    [[ " ${QUELVO_UNSHIPPED_LICENCES[*]} " == *" $name "* ]] && continue
    [ -s "$repo/licenses/$name.txt" ] || fail "licenses/$id.txt names $name, which is not in licenses/"
  done
done

if ! head -n1 "$repo/LICENSE" 2>/dev/null | grep -qx 'MIT License' ||
   ! grep -Eq '^Copyright \(c\) ([0-9]{4}(-[0-9]{4})? )?The QUELVO PRO developers$' "$repo/LICENSE"; then
  fail "LICENSE is not the MIT licence of the QUELVO PRO developers"
fi

if [ "$errors" -gt 0 ]; then
  echo "[ERROR] $errors notice problem(s)" >&2
  exit 1
fi
echo "[INFO] notices complete: ${#ids[@]} shipped components, $((${#QUELVO_SDK_SOURCES[@]} + ${#QUELVO_SDK_ADDON_SOURCES[@]})) pinned sources"
