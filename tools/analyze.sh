#!/usr/bin/env bash
# Static analysis of the program sources: clang-tidy (checks from .clang-tidy,
# every warning an error) and cppcheck over each non-test .cpp file of run/,
# sequences/, search/, report/ and profiles/, together with the headers they
# include. Exits non-zero on any finding.
#
#   tools/analyze.sh [build-dir]
#
# The build dir (default: build-analyze at the source root) supplies the
# compile database for clang-tidy; it is configured here when it has no
# CMake cache yet, and refreshed otherwise so that new files are in it.
# CLANG_TIDY, CPPCHECK and JOBS override the tools and the parallelism.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build-analyze}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"

clang_tidy="${CLANG_TIDY:-clang-tidy}"
cppcheck="${CPPCHECK:-cppcheck}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
program_dirs=(run sequences search report profiles)

for tool in "$clang_tidy" "$cppcheck" cmake; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "analyze: $tool not found" >&2
    exit 2
  fi
done

# The compile database.
configure_log="$build_dir/analyze-configure.log"
configure=(cmake -S "$root" -B "$build_dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
if [[ ! -f "$build_dir/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
  configure+=(-G Ninja)
fi
if ! "${configure[@]}" >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  echo "analyze: configuring $build_dir failed" >&2
  exit 2
fi
database="$build_dir/compile_commands.json"
if [[ ! -f "$database" ]]; then
  echo "analyze: $database was not written" >&2
  exit 2
fi

cd "$root"
mapfile -t files < <(find "${program_dirs[@]}" -name '*.cpp' ! -name '*_test.cpp' | LC_ALL=C sort)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "analyze: no program sources found under $root" >&2
  exit 2
fi
# A file the build does not compile would be analysed with guessed flags.
for file in "${files[@]}"; do
  if ! grep -qF "\"file\": \"$root/$file\"" "$database"; then
    echo "analyze: $file is not in $database (is it built in this configuration?)" >&2
    exit 2
  fi
done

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
      "$clang_tidy" -p "$build_dir" --quiet --warnings-as-errors='*' "$root/$file" \
        >"$log" 2>&1 || status=$?
      ;;
    cppcheck)
      "$cppcheck" --enable=warning,style,performance,portability --std=c++20 --language=c++ \
        --inline-suppr --error-exitcode=1 -q -I "$root" --suppress=missingIncludeSystem \
        "$file" >"$log" 2>&1 || status=$?
      # Any message is a finding, whatever the exit code says.
      if [[ $status -eq 0 && -s "$log" ]]; then status=1; fi
      ;;
  esac
  if [[ $status -eq 0 ]]; then touch "$log.ok"; else touch "$log.failed"; fi
}
export -f analyze_one
export root build_dir log_dir clang_tidy cppcheck

for file in "${files[@]}"; do
  printf 'clang-tidy\0%s\0cppcheck\0%s\0' "$file" "$file"
done | xargs -0 -n 2 -P "$jobs" bash -c 'analyze_one "$1" "$2"' _

passed=0
failed=0
for tool in clang-tidy cppcheck; do
  for file in "${files[@]}"; do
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
