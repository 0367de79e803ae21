#!/usr/bin/env bash
# Builds the network benchmark (Release, warnings as errors, in its own build
# directory) and runs it side by side with networkx and igraph; prints the
# Markdown table on standard output.
#
#   bench/network_run.sh [build-dir [benchmark filter]]
#
# Needs libbenchmark-dev, python3-networkx and python3-igraph. The large
# cases use every core for a few seconds each (about three minutes in all).
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-${source_dir}/build-bench-network}"
mkdir -p "${build_dir}"
log="${build_dir}/network_bench_build.log"
if ! { cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DVEK_BENCHMARKS=ON -DBUILD_TESTING=OFF -DVEK_WERROR=ON &&
       cmake --build "${build_dir}" --target vek_network_bench; } >"${log}" 2>&1; then
  echo "bench/network_run.sh: the build failed; the end of ${log}:" >&2
  tail -n 40 "${log}" >&2
  exit 1
fi
/usr/bin/python3 "${source_dir}/bench/network_compare.py" "${build_dir}" "${2:-.}"
