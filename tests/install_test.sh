#!/usr/bin/env bash
# `cmake --install` puts both programs, their man pages and the examples
# where the GNU install directories say, and leaves the build tree as it was.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
# The install writes its manifest into the build tree; it names files of the
# temporary prefix, so it goes with it.
manifest_existed=0
[ -e "$build/install_manifest.txt" ] && manifest_existed=1
cleanup() {
  rm -rf "$prefix"
  [ "$manifest_existed" -eq 1 ] || rm -f "$build/install_manifest.txt"
}
trap cleanup EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
failed=0
files=(bin/VEK6WIN bin/vek5 share/man/man1/VEK6WIN.1 share/man/man1/vek5.1
       share/doc/vek/examples/vek.chr share/doc/vek/examples/primates12.chr)
# The companion program, where its libraries made it part of the build.
[ -x "$build/vek" ] && files+=(bin/vek share/man/man1/vek.1)
for file in "${files[@]}"; do
  [ -s "$prefix/$file" ] || { echo "missing: $file"; failed=$((failed + 1)); }
done
[ -x "$prefix/bin/VEK6WIN" ] && [ -x "$prefix/bin/vek5" ] || { echo "programs not executable"; failed=$((failed + 1)); }
grep -q '^\.TH VEK6WIN 1' "$prefix/share/man/man1/VEK6WIN.1" || { echo "VEK6WIN.1 is no section-1 page"; failed=$((failed + 1)); }
grep -q 'up to 11 sequences' "$prefix/share/man/man1/vek5.1" || { echo "vek5.1 does not give its own limit"; failed=$((failed + 1)); }
echo "install: $((${#files[@]} + 3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
