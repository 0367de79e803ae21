#!/usr/bin/env bash
# The picture of the HTML page in doc/network.md: vek network --format html on a
# bundled example, opened in headless chromium and saved as a PNG.
#
#   tools/page_screenshot.sh VEK [OUTPUT.png [INPUT [FRAGMENT]]]
#
# Defaults: doc/primates12_page.png from examples/primates12.chr. FRAGMENT
# (such as '#search=Homo_sapiens') is given to the page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 1 ]] || { echo "usage: tools/page_screenshot.sh VEK [OUTPUT.png [INPUT [FRAGMENT]]]" >&2; exit 2; }
vek=$1
output=${2:-$root/doc/primates12_page.png}
input=${3:-$root/examples/primates12.chr}
fragment=${4:-}
command -v chromium > /dev/null || { echo "page_screenshot: no chromium on PATH" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vek" network "$input" --quiet --format html -o "$work/page.html"
arguments=(--headless --disable-gpu --no-first-run --disable-background-networking
           --disable-component-update --disable-sync --user-data-dir="$work/profile"
           --virtual-time-budget=5000 --window-size=1100,640 --hide-scrollbars
           --screenshot="$work/page.png")
[[ $(id -u) -eq 0 ]] && arguments+=(--no-sandbox)
chromium "${arguments[@]}" "file://$work/page.html$fragment" 2> "$work/chromium.log" ||
  { tail -n 20 "$work/chromium.log" >&2; exit 1; }
[[ -s $work/page.png ]] || { echo "page_screenshot: chromium wrote no picture" >&2; exit 1; }
cp "$work/page.png" "$output"
echo "page_screenshot: wrote $output"
