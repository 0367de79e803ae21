#!/usr/bin/env bash
# Installs the Debian packages that one use of the project needs and that the
# machine lacks: as root through apt-get, otherwise it prints the exact
# apt-get line and stops with exit status 1. The Makefile's run, test, check
# and bench targets and .ci/run call it first.
#
#   tools/setup.sh run     build and run both programs and vek
#   tools/setup.sh test    and run the whole test suite (vek's tests included)
#   tools/setup.sh check   and what CI runs: sanitizers, fuzzing, clang-tidy,
#                          cppcheck, ESLint, the format check, the benchmarks'
#                          build
#   tools/setup.sh bench   build and run the benchmarks, networkx and igraph
#                          beside them
#   tools/setup.sh MODE --list   prints the packages MODE needs, one a line
#
# Each mode needs the packages of the ones above it (bench: run's and its own).
set -euo pipefail

usage() {
  echo "usage: tools/setup.sh run|test|check|bench [--list]" >&2
  exit 2
}

# The programs: a compiler, CMake, Ninja, make. The companion program vek:
# CLI11 and the NEXUS Class Library (vek import), GMP with pkg-config (vek
# network), Graphviz (its dot and svg output), utf8proc (names compared
# in Unicode) and cairo (vek stats' png and pdf plots).
run_packages=(g++ cmake ninja-build make
              libcli11-dev libncl-dev libgmp-dev pkg-config libgraphviz-dev libutf8proc-dev
              libcairo2-dev)
# GoogleTest; nlohmann-json reads vek network's JSON back, rsvg-convert
# renders its SVG, chromium opens its HTML page headless, networkx and
# igraph read its GraphML back.
test_packages=(libgtest-dev libgmock-dev nlohmann-json3-dev librsvg2-bin chromium
               python3 python3-networkx python3-igraph)
# clang with its sanitizer and fuzzer runtimes, the analysers, the
# formatter; the analysis compiles the benchmarks too; git lists the files;
# Open MPI runs vek network across processes (its test and benchmark);
# Node.js and npm install and run ESLint, the linter of the page's script.
check_packages=(clang libclang-rt-dev clang-tidy clang-format cppcheck libbenchmark-dev git
                libopenmpi-dev openmpi-bin nodejs npm)
bench_packages=(libbenchmark-dev python3 python3-networkx python3-igraph time
                libopenmpi-dev openmpi-bin)

[[ $# -ge 1 && $# -le 2 ]] || usage
mode=$1
case "$mode" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  check) wanted=("${run_packages[@]}" "${test_packages[@]}" "${check_packages[@]}") ;;
  bench) wanted=("${run_packages[@]}" "${bench_packages[@]}") ;;
  *) usage ;;
esac
if [[ $# -eq 2 ]]; then
  [[ $2 == --list ]] || usage
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

if ! command -v dpkg-query > /dev/null 2>&1; then
  echo "setup: no dpkg-query here, so the Debian packages cannot be checked; CMake's" \
       "configure says what it misses. The packages: ${wanted[*]}" >&2
  exit 0
fi

# A package counts as there when dpkg has it installed, or an installed
# package provides it (a nodejs package of Node.js's own that brings its npm).
provided=" $(dpkg-query -W -f='${db:Status-Status} ${Provides}\n' 2> /dev/null |
             sed -n 's/^installed //p' | sed 's/ *([^)]*)//g; s/, */ /g' | tr '\n' ' ') "
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2> /dev/null || true)
  [[ $status == installed || $provided == *" $package "* ]] || missing+=("$package")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "setup: every package for '$mode' is installed"
  exit 0
fi

line="apt-get install -y ${missing[*]}"
if [[ $(id -u) -ne 0 ]] || ! command -v apt-get > /dev/null 2>&1; then
  echo "setup: '$mode' needs Debian packages that are not installed; as root, run:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { apt-get update -qq && apt-get install -y -qq "${missing[@]}"; } < /dev/null > "$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "setup: the install failed; the line was: apt-get update && $line" >&2
  exit 1
fi
echo "setup: installed ${missing[*]}"
