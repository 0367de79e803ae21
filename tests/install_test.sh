#!/usr/bin/env bash
# `cmake --install` puts both programs and their man pages where the GNU
# install directories say.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
failed=0
for file in bin/VEK6WIN bin/vek5 share/man/man1/VEK6WIN.1 share/man/man1/vek5.1; do
  [ -s "$prefix/$file" ] || { echo "missing: $file"; failed=$((failed + 1)); }
done
[ -x "$prefix/bin/VEK6WIN" ] && [ -x "$prefix/bin/vek5" ] || { echo "programs not executable"; failed=$((failed + 1)); }
grep -q '^\.TH VEK6WIN 1' "$prefix/share/man/man1/VEK6WIN.1" || { echo "VEK6WIN.1 is no section-1 page"; failed=$((failed + 1)); }
grep -q 'up to 11 sequences' "$prefix/share/man/man1/vek5.1" || { echo "vek5.1 does not give its own limit"; failed=$((failed + 1)); }
echo "install: $((6 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
