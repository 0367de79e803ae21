#!/usr/bin/env bash
# Rewrites the expectations of the import cases from the built vek: for each
# case under tests/import/cases, runs vek in a copy of files/ and stores what
# it left (expect/, expect.out, expect.err, expect.exit). Review the diff
# before committing it. Usage: tests/import/update_expectations.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
for case in "$here"/cases/*/; do
  work=$(mktemp -d)
  [ -d "$case/files" ] && cp -a "$case/files/." "$work/"
  mapfile -t args < "$case/args"
  status=0
  (cd "$work" && "$build/vek" "${args[@]}" > "$case/expect.out" 2> "$case/expect.err" < /dev/null) ||
    status=$?
  echo "$status" > "$case/expect.exit"
  [ -s "$case/expect.out" ] || rm -f "$case/expect.out"
  [ -s "$case/expect.err" ] || rm -f "$case/expect.err"
  rm -rf "$case/expect"
  mkdir "$case/expect"
  cp -a "$work/." "$case/expect/"
  rm -rf "$work"
done
