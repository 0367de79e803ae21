#!/usr/bin/env bash
# clang-format over every C++ file of the repository that git knows:
# programs, companion, tests, benchmarks and fuzz targets alike.
#
#   tools/format.sh           rewrites the files in place
#   tools/format.sh --check   changes nothing; lists the files that differ and fails
#
# CLANG_FORMAT overrides the tool.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
clang_format="${CLANG_FORMAT:-clang-format}"
command -v "$clang_format" > /dev/null || { echo "format: $clang_format not found" >&2; exit 2; }
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h' | LC_ALL=C sort)
if [[ "${1:-}" != "--check" ]]; then
  "$clang_format" -i "${files[@]}"
  exit 0
fi
differ=0
for file in "${files[@]}"; do
  if ! "$clang_format" "$file" | cmp -s - "$file"; then
    echo "format: $file differs from clang-format (run tools/format.sh)"
    differ=$((differ + 1))
  fi
done
echo "format: $((${#files[@]} - differ)) passed, $differ failed"
[[ $differ -eq 0 ]]
