#!/usr/bin/env bash
# Writes the expectations of the end-to-end cases from what the built
# programs do now. Review every change with `git diff tests/cases` before
# committing: the expectations are the reference, not the programs.
# Usage: tests/update_expectations.sh [BUILD_DIR] [CASE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || mapfile -t cases < <(ls "$root/tests/cases")
# The same mask as the end-to-end test's, built beside the programs.
mask="$build/vek_mask_stamps"
[ -x "$mask" ] || cmake --build "$build" --target vek_mask_stamps > /dev/null
for name in "${cases[@]}"; do
  dir="$root/tests/cases/$name"
  for program in VEK6WIN vek5; do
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
    "$mask" < "$work.console" > "$dir/expect.$program.console"
    if [ -s "$work.err" ]; then cp "$work.err" "$dir/expect.$program.err"; else rm -f "$dir/expect.$program.err"; fi
    echo "$code" > "$dir/expect.$program.exit"
    rm -rf "$work" "$work.console" "$work.err"
  done
done
