#!/usr/bin/env bash
# The folders' layers: the folders each folder's code may include besides its
# own. A folder sees only those below it; a unit test beside the code may
# also use the shared test support and the exhaustive search it is held
# against.
#
#   tests/layers_test.sh [source-dir]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

declare -A below=(
  [base]=""
  [sequences]="base"
  [search]="base sequences"
  [tree_drawing]="base sequences search"
  [run]="base sequences search tree_drawing"
  [profiles]="base sequences search tree_drawing run"
  [alignment]="base sequences"
  [network/execution]="base"
  [network/input]="base sequences alignment network/execution"
  [network/distances]="base sequences alignment network/execution network/input"
  [network/spanning]="base sequences alignment network/execution network/input network/distances"
  [network/inferred]="base sequences alignment network/execution network/input network/distances network/spanning"
  [cluster]="base sequences network/execution network/input network/distances network/spanning"
  [network_reports]="base sequences alignment network/execution network/input network/distances network/spanning network/inferred"
  [groups]="base sequences alignment network/execution network/input network/distances network/spanning network/inferred network_reports"
  [statistics]="base sequences alignment network/execution network/input network/distances network/spanning network/inferred network_reports groups"
  [samples]="base sequences alignment network/execution network/input network/distances network/spanning network/inferred network_reports groups"
  [cli]="base sequences alignment network/execution network/input network/distances network/spanning network/inferred network_reports groups statistics cluster samples"
)

# The folder an include names: a top folder, or network/ and its part.
folder_of() {
  case "$1" in
    network/*/*) echo "${1%/*}" ;;
    */*) echo "${1%%/*}" ;;
  esac
}

# The sources: git's list in a checkout, else every file under the root.
sources() {
  if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files '*.cpp' '*.h'
  else
    find . -path ./third_party -prune -o -path './build*' -prune -o \
      \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's#^\./##'
  fi
}

status=0
while IFS= read -r file; do
  own="$(folder_of "$file")"
  [[ -v below[$own] ]] || continue
  allowed=" $own ${below[$own]} "
  [[ $file == *_test.cpp ]] && allowed+="tests/support tests search "
  while IFS= read -r included; do
    target="$(folder_of "$included")"
    [[ $target == tests ]] && target="tests/support"
    if [[ $allowed != *" $target "* ]]; then
      echo "$file includes $included: $own builds on ${below[$own]:-nothing of the project}" >&2
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(sources)

# Every folder with code has its row.
while IFS= read -r dir; do
  [[ -v below[$dir] ]] && continue
  case "$dir" in
    tests|tests/*|bench|fuzz|third_party/*|examples|network) ;;
    *) echo "$dir has code but no row in tests/layers_test.sh" >&2; status=1 ;;
  esac
done < <(sources | while read -r f; do folder_of "$f"; done | sort -u)
exit "$status"
