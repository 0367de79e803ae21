#!/usr/bin/env bash
# Static analysis: clang-tidy (checks from .clang-tidy, every warning an
# error) over every .cpp file that the build compiles, tests, benchmarks and
# fuzz targets included, with the headers they include; cppcheck over the
# sources that are not tests; ESLint over the HTML page's script
# (network_reports/html_report.js). Exits non-zero on any finding.
#
#   tools/analyze.sh [build-dir]
#
# The build dir (default: build-analyze at the source root) supplies the
# compile database for clang-tidy; it is configured here when it has no
# CMake cache yet, and refreshed otherwise so that new files are in it.
# CLANG_TIDY, CPPCHECK and JOBS override the tools and the parallelism.
#
# ESLint and what it needs are pinned by tools/eslint/package-lock.json and
# installed into tools/eslint/node_modules (not tracked) by npm ci, which
# checks every package against the lock file's integrity hash; again only
# when the lock file changed since.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build-analyze}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"

clang_tidy="${CLANG_TIDY:-clang-tidy}"
cppcheck="${CPPCHECK:-cppcheck}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

for tool in "$clang_tidy" "$cppcheck" cmake node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "analyze: $tool not found" >&2
    exit 2
  fi
done

# The compile database.
configure_log="$build_dir/analyze-configure.log"
# Benchmarks and fuzz targets are built with clang, so that every file is in
# the database.
configure=(cmake -S "$root" -B "$build_dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
           -DVEK_BENCHMARKS=ON -DVEK_FUZZ=ON -DCMAKE_CXX_COMPILER="${CXX:-clang++}")
if [[ ! -f "$build_dir/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
  configure+=(-G Ninja)
fi
if ! "${configure[@]}" >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  echo "analyze: configuring $build_dir failed" >&2
  exit 2
fi
# The headers that the build generates (the HTML page's embedded assets),
# where this configuration has them.
if cmake --build "$build_dir" --target help 2>/dev/null | grep -qw vek_generated_headers; then
  if ! cmake --build "$build_dir" --target vek_generated_headers >>"$configure_log" 2>&1; then
    cat "$configure_log" >&2
    echo "analyze: generating the headers in $build_dir failed" >&2
    exit 2
  fi
fi
database="$build_dir/compile_commands.json"
if [[ ! -f "$database" ]]; then
  echo "analyze: $database was not written" >&2
  exit 2
fi

# The page's linter, as the lock file pins it.
lint_dir="$root/tools/eslint"
if [[ ! -f "$lint_dir/node_modules/.package-lock.json" ||
      "$lint_dir/package-lock.json" -nt "$lint_dir/node_modules/.package-lock.json" ]]; then
  npm_log="$build_dir/analyze-npm.log"
  if ! (cd "$lint_dir" && npm ci --no-audit --no-fund --ignore-scripts) >"$npm_log" 2>&1; then
    cat "$npm_log" >&2
    echo "analyze: installing the linter of the page's script (npm ci in $lint_dir) failed" >&2
    exit 2
  fi
fi

cd "$root"
# Every tracked source the build compiles. The companion program's folders
# are compiled only where its libraries are installed; any other file missing
# from the database would be analysed with guessed flags, so it is an error.
optional='^(alignment|cli|samples|network|network_reports|groups|tests/import|tests/network|tests/groups)/|^tests/support/network_test_inputs'
files=()
while IFS= read -r file; do
  if grep -qF "\"file\": \"$root/$file\"" "$database"; then
    files+=("$file")
  elif [[ ! $file =~ $optional ]]; then
    echo "analyze: $file is not in $database (is it built in this configuration?)" >&2
    exit 2
  fi
done < <(git ls-files '*.cpp' | LC_ALL=C sort)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "analyze: no sources found under $root" >&2
  exit 2
fi

log_dir="$build_dir/analyze-logs"
rm -rf "$log_dir"
mkdir -p "$log_dir"

# One check: tool and file; its output goes to a log, its result to a
# .ok or .failed marker next to it.
analyze_one() {
  local tool="$1" file="$2"
  local log="$log_dir/$tool-${file//\//_}.log"
  local status=0
  case "$tool" in
    clang-tidy)
      # The test frameworks' registration macros make statics whose
      # constructors may throw, and a benchmark's loop variable is never
      # read; in a test or benchmark binary both are intended.
      local extra=()
      case "$file" in
        bench/*) extra=(--checks=-cert-err58-cpp,-clang-analyzer-deadcode.DeadStores) ;;
        *_test.cpp | tests/* | fuzz/*) extra=(--checks=-cert-err58-cpp) ;;
      esac
      "$clang_tidy" -p "$build_dir" --quiet --warnings-as-errors='*' "${extra[@]}" "$root/$file" \
        >"$log" 2>&1 || status=$?
      ;;
    cppcheck)
      # A plain loop often reads better than the algorithm call cppcheck
      # would put in its place; that suggestion is no finding here.
      "$cppcheck" --enable=warning,style,performance,portability --std=c++20 --language=c++ \
        --inline-suppr --error-exitcode=1 -q -I "$root" --suppress=missingIncludeSystem \
        --suppress=useStlAlgorithm \
        "$file" >"$log" 2>&1 || status=$?
      # Any message is a finding, whatever the exit code says.
      if [[ $status -eq 0 && -s "$log" ]]; then status=1; fi
      ;;
  esac
  if [[ $status -eq 0 ]]; then touch "$log.ok"; else touch "$log.failed"; fi
}
export -f analyze_one
export root build_dir log_dir clang_tidy cppcheck

is_test() { [[ $1 == *_test.cpp || $1 == tests/* || $1 == bench/* || $1 == fuzz/* ]]; }
for file in "${files[@]}"; do
  printf 'clang-tidy\0%s\0' "$file"
  is_test "$file" || printf 'cppcheck\0%s\0' "$file"
done | xargs -0 -n 2 -P "$jobs" bash -c 'analyze_one "$1" "$2"' _

passed=0
failed=0
# The page's script.
eslint_log="$log_dir/eslint.log"
if "$lint_dir/node_modules/.bin/eslint" --config "$lint_dir/eslint.config.mjs" \
     network_reports/html_report.js >"$eslint_log" 2>&1; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "--- eslint network_reports/html_report.js"
  cat "$eslint_log"
fi
for tool in clang-tidy cppcheck; do
  for file in "${files[@]}"; do
    [[ $tool == cppcheck ]] && is_test "$file" && continue
    log="$log_dir/$tool-${file//\//_}.log"
    if [[ -f "$log.ok" ]]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "--- $tool $file"
      if [[ -f "$log" ]]; then
        grep -Ev '^[0-9]+ warnings? generated\.$' "$log" || true
      else
        echo "(no result)"
      fi
    fi
  done
done

echo "analysis: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
