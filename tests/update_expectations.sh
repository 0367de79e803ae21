#!/usr/bin/env bash
# Writes the expectations of the end-to-end cases from what the built
# programs do now. Review every change with `git diff tests/cases` before
# committing: the expectations are the reference, not the programs.
# Usage: tests/update_expectations.sh [BUILD_DIR] [CASE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || mapfile -t cases < <(ls "$root/tests/cases")
mask='s#Date = [A-Za-z]*, [0-9]*/[0-9]*/[0-9]*; Time = [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9][0-9]#<stamp>#g'
for name in "${cases[@]}"; do
  dir="$root/tests/cases/$name"
  programs=(VEK6WIN vek5)
  [ -f "$dir/programs" ] && read -r -a programs < "$dir/programs"
  for program in "${programs[@]}"; do
    work=$(mktemp -d)
    [ -d "$dir/files" ] && cp -a "$dir/files/." "$work/"
    args=()
    [ -f "$dir/args" ] && mapfile -t args < "$dir/args"
    input=/dev/null
    [ -f "$dir/stdin" ] && input="$dir/stdin"
    set +e
    (cd "$work" && "$build/$program" "${args[@]}" < "$input" > "$work.console" 2> "$work.err")
    code=$?
    set -e
    rm -rf "$dir/expect.$program"
    mkdir -p "$dir/expect.$program"
    cp -a "$work/." "$dir/expect.$program/"
    sed -E "$mask" "$work.console" > "$dir/expect.$program.console"
    if [ -s "$work.err" ]; then cp "$work.err" "$dir/expect.$program.err"; else rm -f "$dir/expect.$program.err"; fi
    echo "$code" > "$dir/expect.$program.exit"
    rm -rf "$work" "$work.console" "$work.err"
  done
done
