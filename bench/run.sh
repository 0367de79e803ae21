#!/usr/bin/env bash
# Builds the benchmarks (Release, warnings as errors, in their own build
# directory), runs them once (the process and file benchmarks repeat their
# rounds three times and report the median), prints their Markdown tables on
# standard output and writes them into bench/README.md, each in place of the
# table there with the same header row (bench/update_tables.py); the whole
# output is kept in <build-dir>/bench_tables.md, the build log goes to
# <build-dir>/bench_build.log and the benchmark's own report to standard error.
#
#   bench/run.sh [build-dir [benchmark options...]]
#
# build-dir defaults to <source>/build-bench; the options after it go to the
# benchmark program (e.g. --benchmark_filter=WholeRun); cases left out show
# as "not run", and bench/README.md is left as it is. BENCH_README=FILE
# writes the tables into FILE instead, BENCH_README=- into no file. Works
# from any current directory; a relative build directory is taken from the
# current one. All of it takes a minute or two, most of it
# the exhaustive search of ten sequences; then, where the network analysis is
# built, bench/network_run.sh adds its own table (about three minutes more)
# and bench/estimates_run.sh the estimates' accuracy and the peak memory at
# 50,000 x 30,000 (about seven minutes more; ESTIMATES=0 leaves it out),
# and where the alignment reading is built, the import's table (seconds).
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-${source_dir}/build-bench}"
shift $(( $# > 0 ? 1 : 0 ))
mkdir -p "${build_dir}"
build_dir="$(cd "${build_dir}" && pwd)"

readme="${BENCH_README:-${source_dir}/bench/README.md}"
# Standard output goes on to the terminal and into the tables' file, which
# bench/update_tables.py reads at the end.
tables="${build_dir}/bench_tables.md"
exec 3>&1
exec > >(tee "${tables}" >&3)
tee_pid=$!

for tool in cmake python3; do
  if ! command -v "${tool}" >/dev/null 2>&1; then
    echo "bench/run.sh: ${tool} not found" >&2
    exit 2
  fi
done

# A build directory configured before keeps its generator; a new one uses
# Ninja when it is there.
generator=()
if [[ ! -f "${build_dir}/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi

log="${build_dir}/bench_build.log"
if ! { cmake -S "${source_dir}" -B "${build_dir}" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
         -DVEK_BENCHMARKS=ON -DBUILD_TESTING=OFF -DVEK_WERROR=ON &&
       cmake --build "${build_dir}" --target vek_bench VEK6WIN; } >"${log}" 2>&1; then
  echo "bench/run.sh: the build failed; the end of ${log}:" >&2
  tail -n 40 "${log}" >&2
  exit 1
fi

json="${build_dir}/bench_results.json"
rm -f "${json}"
status=0
"${build_dir}/vek_bench" --benchmark_out="${json}" --benchmark_out_format=json "$@" >&2 || status=$?
if [[ ! -s "${json}" ]]; then
  echo "bench/run.sh: the benchmarks wrote no results (exit status ${status})" >&2
  exit 1
fi

python3 - "${json}" "$#" <<'PY' || status=$?
import json, sys

# One entry per benchmark: the median of a repeated one, else its one run.
runs = {}
spread = {}  # coefficient of variation of a repeated benchmark's rounds
with open(sys.argv[1]) as f:
    for b in json.load(f)["benchmarks"]:
        name = b.get("run_name", b["name"])
        if b.get("run_type", "iteration") == "iteration":
            runs.setdefault(name, b)
        elif b.get("aggregate_name") == "median":
            runs[name] = b
        elif b.get("aggregate_name") == "cv":
            spread[name] = b["real_time"]

def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale

def show(s):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if s >= scale:
            return f"{s / scale:.3g} {unit}"
    return f"{s / 1e-9:.3g} ns"

def find(prefix):
    for name, b in runs.items():
        if name == prefix or name.startswith(prefix + "/"):
            return b
    return None

def shown_time(b):
    """The time, with the spread of the rounds of a repeated benchmark."""
    text = show(seconds(b))
    cv = spread.get(b.get("run_name", b["name"]))
    return f"{text} (median of {b.get('repetitions', '?')}, ±{100 * cv:.0f} %)" if cv is not None else text

def usable(b):
    return b is not None and not b.get("error_occurred") and not b.get("skipped")

rows = []
failed = False
filtered = int(sys.argv[2]) > 0  # options given: cases may be left out on purpose
def row(case, b, per_tree=True, last=""):
    global failed
    if b is None:
        rows.append((case, "not run", "", "", "", last))
        failed = failed or not filtered
        return
    if not usable(b):
        rows.append((case, "failed: " + b.get("error_message", b.get("skip_message", "")), "", "", "", last))
        failed = True
        return
    trees = b.get("trees")
    t = seconds(b)
    rows.append((case, shown_time(b),
                 f"{int(trees)}" if trees is not None else "",
                 show(t / trees) if per_tree and trees else "",
                 f"{b['bytes_per_tree']:.1f}" if per_tree and "bytes_per_tree" in b else "",
                 last))

row("distance matrix, primates12 (12 x 898)", find("BM_ComputeDistancesPrimates12"), per_tree=False)
row("search, primates12", find("BM_SearchPrimates12"))
row("search, 12 hypercube corners (ties)", find("BM_SearchHypercube12"))
for n in (8, 9, 10):
    fast = find(f"BM_FastSearchPrimates/{n}")
    slow = find(f"BM_ExhaustiveSearchPrimates/{n}")
    ratio = f"{seconds(slow) / seconds(fast):,.0f} x" if usable(fast) and usable(slow) else ""
    row(f"exhaustive search, first {n} primates", slow, per_tree=False)
    row(f"search, first {n} primates", fast, last=ratio)
row("whole run: VEK6WIN primates12.chr <out> -o (process)", find("BM_WholeRunVek6WinPrimates12"))
whole = find("BM_WholeRunVek6WinHypercube12")
row("whole run: VEK6WIN hypercube12.chr <out> -o (process)", whole)

cycle = find("BM_DrawingFileCycle")
share = ""
if usable(cycle) and usable(whole) and whole.get("trees"):
    share = f"{100 * seconds(cycle) / (seconds(whole) / whole['trees']):.0f} % of the hypercube whole run's time per tree"
if usable(cycle):
    text = f", {int(cycle['text_bytes'])}-byte drawing" if "text_bytes" in cycle else ""
    rows.append((f"temporary drawing file cycle alone (create, write, read back, remove{text})",
                 shown_time(cycle), "", show(seconds(cycle)), "", share))
else:
    row("temporary drawing file cycle alone (create, write, read back, remove)", cycle)

def counter(b, name):
    """A counter of a usable benchmark, None otherwise."""
    return b.get(name) if usable(b) else None

for rules, name in (("VEK6WIN", "BM_ReadLongLinesVek6Win"), ("vek5", "BM_ReadLongLinesVek5"),
                    ("VEK6WIN's without limits (vek network)", "BM_ReadLongLinesWithoutLimits")):
    b = find(name)
    rate = counter(b, "bytes_per_second")
    row(f"reader, {rules} rules, 12 lines of 10 MB", b, per_tree=False,
        last=f"{rate / 1e9:.2f} GB/s" if rate else "")

for n in (12, 400, 1500):
    b = find(f"BM_TreeDistribution/{n}")
    if usable(b):
        rows.append((f"per-tree distribution (count and line), {n} positions", show(seconds(b)), "",
                     show(seconds(b)), "", ""))
    else:
        row(f"per-tree distribution (count and line), {n} positions", b)

for n in (12, 400, 1500):
    b = find(f"BM_WholeRunPerTree/{n}")
    ratio = counter(b, "per_tree_over_floor")
    floor = counter(b, "floor_seconds")
    cycle = counter(b, "cycle_seconds")
    row(f"whole run per tree: VEK6WIN hypercube12 at {n} positions (process), over its floor (the "
        "drawing file cycle and the same results bytes) in the same directory", b,
        last=f"{ratio:.2f} x the floor ({show(floor)}; the cycle alone {show(cycle)})"
        if ratio and floor and cycle else "")

for limit, name in (("no limit", "BM_WholeRunTooManyTrees/0"),
                    ("address space 3 GB", "BM_WholeRunTooManyTrees/3072")):
    row(f"whole run: VEK6WIN on twelve equidistant sequences (12^10 trees, exit 203), {limit}",
        find(name), per_tree=False)

print("| case | time | trees | time per tree | bytes per tree | speed-up over exhaustive, share or rate |")
print("|---|---:|---:|---:|---:|---:|")
for r in rows:
    print("| " + " | ".join(r) + " |")
sys.exit(1 if failed else 0)
PY

# The network analysis, where its libraries are installed: its own table,
# side by side with networkx and igraph (bench/network_run.sh). NETWORK=0
# leaves it out.
if [[ "${NETWORK:-1}" != 0 ]] && grep -q "^VEK_GMP_FOUND:INTERNAL=1" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  echo
  echo "The network analysis (\`vek network\`):"
  echo
  bash "${source_dir}/bench/network_run.sh" "${build_dir}" || status=$?
fi
# The network's outputs at scale (bench/outputs_run.sh). OUTPUTS=0 leaves
# it out.
if [[ "${OUTPUTS:-1}" != 0 ]] && grep -q "^VEK_GMP_FOUND:INTERNAL=1" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  echo
  echo "The network's outputs at scale (\`vek network -o\`, 100,000 x 1,000):"
  echo
  bash "${source_dir}/bench/outputs_run.sh" || status=$?
fi
# The tiles of pairs at scale: the kernel alone against the tiles, the
# threads, the growth and the MPI processes (bench/tiles_run.sh). TILES=0
# leaves it out.
if [[ "${TILES:-1}" != 0 ]] && grep -q "^VEK_GMP_FOUND:INTERNAL=1" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  echo
  echo "The tiles of pairs (\`vek network\`, low-divergence evolved sequences):"
  echo
  bash "${source_dir}/bench/tiles_run.sh" || status=$?
fi

# The estimated supports and counts against their closed forms, and the
# peak memory at 50,000 x 30,000 (bench/estimates_run.sh). ESTIMATES=0
# leaves it out.
if [[ "${ESTIMATES:-1}" != 0 ]] && grep -q "^VEK_GMP_FOUND:INTERNAL=1" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  echo
  echo "The estimates (supports by projection, counts by quadrature) and the memory at 50,000 x 30,000:"
  echo
  bash "${source_dir}/bench/estimates_run.sh" || status=$?
fi
# The network picture, where its libraries are installed: its own table
# (bench/picture_run.sh). PICTURES=0 leaves it out.
if [[ "${PICTURES:-1}" != 0 ]] && grep -q "^VEK_GMP_FOUND:INTERNAL=1" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  echo
  echo "The network picture (\`vek network --format svg\` or \`png\`):"
  echo
  bash "${source_dir}/bench/picture_run.sh" "${build_dir}" || status=$?
fi

# Builds the benchmark program $1 and runs it, its results as JSON in $2
# (its report to standard error); fails when it wrote no results.
run_json_benchmark() {
  rm -f "$2"
  cmake --build "${build_dir}" --target "$1" >>"${log}" 2>&1 &&
    "${build_dir}/$1" --benchmark_out="$2" --benchmark_out_format=json >&2 &&
    [[ -s "$2" ]]
}

# The import of large alignments, where the companion's alignment reading is
# built: its own table, each case against its 3 s target. IMPORT=0 leaves it
# out.
if [[ "${IMPORT:-1}" != 0 ]] && grep -q "^VEK_NCL_LIBRARY:FILEPATH=/" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  import_json="${build_dir}/import_bench_results.json"
  if run_json_benchmark vek_import_bench "${import_json}"; then
    echo
    echo "The import (\`vek import\`, \`vek network\`: from the file's text to the import's result):"
    echo
    python3 - "${import_json}" <<'PY' || status=$?
import json, sys
names = {"BM_ImportFasta": "FASTA, 100,000 records x 1,000 columns",
         "BM_ImportPhylip": "PHYLIP, 100,000 records x 1,000 columns",
         "BM_ImportPhylipInterleaved": "PHYLIP interleaved, 120,000 records x 1,000 columns in 2 blocks",
         "BM_ImportNexus": "NEXUS, 16,000 taxa x 1,000 columns",
         "BM_ImportFastaCopies": "FASTA, 16,000 records x 30,000 columns, half of them copies"}
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
failed = False
print("| case | time | file | target |")
print("|---|---:|---:|---|")
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    t = b["real_time"] * scale[b["time_unit"]]
    within = t <= 3.0 and not b.get("error_occurred")
    failed = failed or not within
    print(f"| {names.get(b['name'].split('/')[0], b['name'])} | {t:.2f} s | {b.get('MB', 0):.0f} MB "
          f"| 3 s{'' if within else ': missed'} |")
sys.exit(1 if failed else 0)
PY
  else
    echo "bench/run.sh: the import benchmark failed; see ${log}" >&2
    status=1
  fi
fi

# Grouping rows into haplotypes, where the groups are built: 40,000 and
# 80,000 rows, each case against twice the time at half the rows (linear in
# the rows) and 1 s. GROUPING=0 leaves it out.
if [[ "${GROUPING:-1}" != 0 ]] && grep -q "^VEK_GMP_FOUND:INTERNAL=1" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  grouping_json="${build_dir}/grouping_bench_results.json"
  if run_json_benchmark vek_grouping_bench "${grouping_json}"; then
    echo
    echo "Grouping rows into haplotypes (\`--collapse\`, \`vek haplotypes\`, \`vek stats\`; 1,000 columns):"
    echo
    python3 - "${grouping_json}" <<'PY' || status=$?
import json, sys
names = {"BM_Collapse": "`--collapse` of a sequence file",
         "BM_Haplotypes/0": "haplotypes, reference rule",
         "BM_Haplotypes/1": "haplotypes, pairwise rule",
         "BM_ComparedRows": "compared rows (vek stats)"}
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
times = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    parts = b["name"].split("/")
    key = parts[0] + ("/" + parts[2] if len(parts) > 2 else "")
    times.setdefault(key, {})[int(parts[1])] = b["real_time"] * scale[b["time_unit"]]
failed = False
print("| case | 40,000 rows | 80,000 rows | ratio | target |")
print("|---|---:|---:|---:|---|")
for key, t in times.items():
    a, b = t.get(40000), t.get(80000)
    if a is None or b is None:
        continue
    within = b <= 2.5 * a and b <= 1.0
    failed = failed or not within
    print(f"| {names.get(key, key)} | {a * 1e3:.0f} ms | {b * 1e3:.0f} ms | {b / a:.2f} "
          f"| ratio <= 2.5, <= 1 s{'' if within else ': missed'} |")
sys.exit(1 if failed else 0)
PY
  else
    echo "bench/run.sh: the grouping benchmark failed; see ${log}" >&2
    status=1
  fi
fi

# The statistics of vek stats, where they are built: their own table,
# against the 10 s target. STATISTICS=0 leaves it out.
if [[ "${STATISTICS:-1}" != 0 ]] && grep -q "^VEK_GMP_FOUND:INTERNAL=1" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  statistics_json="${build_dir}/statistics_bench_results.json"
  rm -f "${statistics_json}"
  if cmake --build "${build_dir}" --target vek_statistics_bench >>"${log}" 2>&1 &&
     "${build_dir}/vek_statistics_bench" --benchmark_out="${statistics_json}" \
       --benchmark_out_format=json >&2 && [[ -s "${statistics_json}" ]]; then
    echo
    echo "The statistics (\`vek stats\`: every figure, 1,000 replicates, 1,000 permutations):"
    echo
    python3 - "${statistics_json}" <<'PY' || status=$?
import json, sys
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
failed = False
print("| case | rule | time | threads | target |")
print("|---|---|---:|---:|---|")
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    t = b["real_time"] * scale[b["time_unit"]]
    within = t <= 10.0 and not b.get("error_occurred")
    failed = failed or not within
    print(f"| 10,000 sequences x 1,000 sites, 5 groups | {b.get('label', '')} | {t:.2f} s "
          f"| {b.get('threads', 0):.0f} | 10 s{'' if within else ': missed'} |")
sys.exit(1 if failed else 0)
PY
  else
    echo "bench/run.sh: the statistics benchmark failed; see ${log}" >&2
    status=1
  fi
fi

# The HTML page, where chromium is installed (bench/page_run.sh). PAGE=0
# leaves it out.
if [[ "${PAGE:-1}" != 0 ]] && command -v chromium > /dev/null &&
   grep -q "^VEK_GMP_FOUND:INTERNAL=1" "${build_dir}/CMakeCache.txt" 2>/dev/null; then
  echo
  echo "The HTML page (\`vek network --format html\`):"
  echo
  bash "${source_dir}/bench/page_run.sh" || status=$?
fi

# The tables into bench/README.md, unless options chose some cases only.
exec >&3 3>&-
wait "${tee_pid}"
if [[ $# -gt 0 ]]; then
  echo "bench/run.sh: benchmark options given; ${readme} is left as it is" >&2
elif [[ "${readme}" != - ]]; then
  python3 "${source_dir}/bench/update_tables.py" "${readme}" < "${tables}" || status=1
fi
exit "${status}"
