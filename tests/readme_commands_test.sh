#!/usr/bin/env bash
# The commands of the README's getting started, as a reader types them at
# the top of the sources after `make run`, work: each `build/...` line runs
# with exit status 0 and writes the files it names (after -o, and VEK6WIN's
# results file). The `make` lines are left to the reader.
#
#   tests/readme_commands_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
block=$(awk '/^## Getting started/ { inside = 1 }
             inside && /^```sh/ { fenced = 1; next }
             fenced && /^```/ { exit }
             fenced { print }' "$source_dir/README.md")
commands=$(grep -v '^make ' <<< "$block" || true)
if ! grep -q '^build/vek network ' <<< "$commands" || ! grep -q '^build/VEK6WIN ' <<< "$commands"; then
  echo "README: the getting started has no build/vek network or no build/VEK6WIN line"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$source_dir/examples" "$work/examples"
ln -s "$build_dir" "$work/build"
if ! (cd "$work" && bash -e <<< "$commands" > "$work/log" 2>&1); then
  echo "README: a getting-started command failed:"
  cat "$work/log"
  exit 1
fi
status=0
files=$(grep -o -E ' -o [^ #]+' <<< "$commands" | awk '{ print $2 }'
        awk '$1 == "build/VEK6WIN" { print $3 }' <<< "$commands")
for file in $files; do
  [[ -s "$work/$file" ]] || { echo "README: $file was not written"; status=1; }
done
count=$(grep -c '^build/' <<< "$commands")
[[ $status -eq 0 ]] && echo "README: the ${count} getting-started commands work, writing ${files//$'\n'/, }"
exit "$status"
