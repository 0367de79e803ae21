#!/usr/bin/env bash
# Builds the benchmarks (Release, in their own build directory), runs them
# once and prints a Markdown table for the README.
#
#   bench/run.sh [build-dir]     default: <source>/build-bench
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-${source_dir}/build-bench}"

cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVEK_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "${build_dir}" --target vek_bench VEK6WIN >/dev/null

json="${build_dir}/bench_results.json"
"${build_dir}/vek_bench" --benchmark_out="${json}" --benchmark_out_format=json >&2

python3 - "${json}" <<'PY'
import json, sys

with open(sys.argv[1]) as f:
    runs = {b["name"]: b for b in json.load(f)["benchmarks"] if b.get("run_type") == "iteration"}

def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale

def show(s):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if s >= scale:
            return f"{s / scale:.3g} {unit}"
    return f"{s / 1e-9:.3g} ns"

def find(prefix):
    for name, b in runs.items():
        if name == prefix or name.startswith(prefix + "/"):
            return b
    return None

rows = []
def row(case, b, per_tree=True, speedup=""):
    if b is None:
        rows.append((case, "not run", "", "", "", speedup))
        return
    if b.get("error_occurred"):
        rows.append((case, "failed: " + b.get("error_message", ""), "", "", "", speedup))
        return
    trees = b.get("trees")
    t = seconds(b)
    rows.append((case, show(t),
                 f"{int(trees)}" if trees is not None else "",
                 show(t / trees) if per_tree and trees else "",
                 f"{b['bytes_per_tree']:.1f}" if per_tree and "bytes_per_tree" in b else "",
                 speedup))

row("distance matrix, primates12 (12 x 898)", find("BM_ComputeDistancesPrimates12"), per_tree=False)
row("search, primates12", find("BM_SearchPrimates12"))
row("search, 12 hypercube corners (ties)", find("BM_SearchHypercube12"))
for n in (8, 9, 10):
    fast = runs.get(f"BM_FastSearchPrimates/{n}")
    slow = runs.get(f"BM_ExhaustiveSearchPrimates/{n}") or runs.get(f"BM_ExhaustiveSearchPrimates/{n}/iterations:1")
    ratio = f"{seconds(slow) / seconds(fast):,.0f} x" if fast and slow else ""
    row(f"exhaustive search, first {n} primates", slow, per_tree=False)
    row(f"search, first {n} primates", fast, speedup=ratio)
row("whole run: VEK6WIN primates12.chr <out> -o (process)", find("BM_WholeRunVek6WinPrimates12"), per_tree=False)

print("| case | time | trees | time per tree | bytes per tree | speed-up over exhaustive |")
print("|---|---:|---:|---:|---:|---:|")
for r in rows:
    print("| " + " | ".join(r) + " |")
PY
