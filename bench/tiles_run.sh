#!/usr/bin/env bash
# The tiles of pairs at scale: builds vek and vek_tiles_bench (Release, with
# MPI where Open MPI is installed, in their own build directory), makes
# low-divergence evolved sequences (a random tree, each new sequence a copy
# of an earlier one, one in ten exact, the others with 1 to 3 changes) and
# prints Markdown tables on standard output:
#   - the popcount kernel alone against the tiles, on the same input, in the
#     same run (vek_tiles_bench), and the time per tile and per merge;
#   - `vek network -o` at 100,000 x 1,000 in text, json, tsv and newick: time and
#     peak memory against 3 times the kernel and 1 GB;
#   - the threads at 100,000 x 1,000 (1, 2, 4, 8, 15) and the growth to
#     200,000; 10,000 x 30,000 against 10 s;
#   - strong scaling: 1, 2, 4 and 8 MPI processes of one thread against as
#     many threads in one process (50,000 x 1,000), with the efficiency;
#   - with LARGE=1, 1,000,000 x 1,000 against 3 times its kernel and 8 GB
#     (a quarter of an hour on 15 cores).
# Each time is the least of ROUNDS runs (default 1): on a shared machine the
# least is the figure least disturbed by the others.
#
#   bench/tiles_run.sh [build-dir]
#
# Needs GNU time (/usr/bin/time), python3, and for the strong scaling mpirun.
set -euo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-${source_dir}/build-bench-tiles}"
rounds="${ROUNDS:-1}"
mkdir -p "${build_dir}"
build_dir="$(cd "${build_dir}" && pwd)"
log="${build_dir}/tiles_bench_build.log"
if [[ ! -x /usr/bin/time ]]; then
  echo "bench/tiles_run.sh: /usr/bin/time not found (Debian: time)" >&2
  exit 2
fi
if ! { cmake -S "${source_dir}" -B "${build_dir}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DBUILD_TESTING=OFF -DVEK_WERROR=ON -DVEK_BENCHMARKS=ON &&
       cmake --build "${build_dir}" --target vek vek_tiles_bench; } >"${log}" 2>&1; then
  echo "bench/tiles_run.sh: the build failed; the end of ${log}:" >&2
  tail -n 40 "${log}" >&2
  exit 1
fi
vek="${build_dir}/vek"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

# evolved COUNT LENGTH SEED FILE
evolved() {
  python3 - "$@" <<'PY'
import random, sys
n, length, seed, path = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
random.seed(seed)
rows = [bytearray(random.choice(b"ACGT") for _ in range(length))]
with open(path, "w") as out:
    out.write(f">s0\n{rows[0].decode()}\n")
    for i in range(1, n):
        child = bytearray(random.choice(rows))
        if random.random() >= 0.1:
            for _ in range(random.randint(1, 3)):
                child[random.randrange(length)] = random.choice(b"ACGT")
        rows.append(child)
        out.write(f">s{i}\n{child.decode()}\n")
PY
}

# timed FILE COMMAND...: the least wall time of the rounds and the peak
# memory of the last, as "seconds megabytes".
timed() {
  local best="" file=$1
  shift
  for _ in $(seq 1 "${rounds}"); do
    /usr/bin/time -f "%e %M" -o "${work}/time" "$@" > /dev/null
    read -r seconds kilobytes < "${work}/time"
    if [[ -z $best ]] || python3 -c "import sys; sys.exit(0 if $seconds < $best else 1)"; then
      best=$seconds
    fi
  done
  echo "${best} $((kilobytes / 1024))" > "${file}"
}

kernel_row() {  # INPUT THREADS: the kernel-alone figures of vek_tiles_bench
  "${build_dir}/vek_tiles_bench" "$1" "$2" "${rounds}" > "${work}/kernel"
  python3 - "${work}/kernel" <<'PY'
import sys
f = dict(line.split() for line in open(sys.argv[1]))
print(f"| {int(f['sequences']):,} distinct x {int(f['columns']):,} | {f['threads']} | "
      f"{float(f['kernel_seconds']):.2f} s | {float(f['tiles_seconds']):.2f} s | {f['ratio']} | "
      f"{int(f['tiles']):,} of side {f['side']} | {1e3 * float(f['tile_cpu_seconds']):.2f} ms | "
      f"{1e3 * float(f['merge_seconds']):.1f} ms ({int(f['links']):,} links) |")
PY
}

status=0
evolved 100000 1000 1 "${work}/e100k.fasta"
evolved 200000 1000 2 "${work}/e200k.fasta"
evolved 50000 1000 3 "${work}/e50k.fasta"
evolved 10000 30000 4 "${work}/e10kx30k.fasta"

echo "The kernel alone and the tiles (vek_tiles_bench: the distinct sequences, every pair):"
echo
echo "| input | threads | kernel alone | tiles | ratio | tiles | CPU per tile | one merge |"
echo "|---|---:|---:|---:|---:|---|---:|---:|"
kernel_row "${work}/e100k.fasta" 15
kernel_row "${work}/e100k.fasta" 4
kernel_row "${work}/e10kx30k.fasta" 15
kernel_seconds=$(awk '$1 == "kernel_seconds" {print $2}' "${work}/kernel")
"${build_dir}/vek_tiles_bench" "${work}/e100k.fasta" 15 "${rounds}" > "${work}/kernel100k"
kernel100k=$(awk '$1 == "kernel_seconds" {print $2}' "${work}/kernel100k")
unset kernel_seconds

echo
echo "\`vek network -o\` at 100,000 x 1,000, each of text, json, tsv and newick (kernel alone in the same run: ${kernel100k} s):"
echo
echo "| format | time | peak memory | against the kernel | target |"
echo "|---|---:|---:|---:|---|"
for format in text json tsv newick; do
  timed "${work}/t" "${vek}" network "${work}/e100k.fasta" --quiet --format "${format}" \
    -o "${work}/out.${format}" -f
  read -r seconds megabytes < "${work}/t"
  python3 - "${format}" "${seconds}" "${megabytes}" "${kernel100k}" <<'PY' || status=1
import sys
fmt, s, mb, k = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
ok = s <= 3 * k and mb <= 1024
print(f"| {fmt} | {s:.1f} s | {mb} MB | {s / k:.2f} | 3 x kernel, 1 GB{'' if ok else ': missed'} |")
sys.exit(0 if ok else 1)
PY
done

echo
echo "Threads at 100,000 x 1,000 (\`--format tsv -o\`), and the growth to 200,000:"
echo
echo "| input | threads | time | user | system | peak memory |"
echo "|---|---:|---:|---:|---:|---:|"
for threads in 1 2 4 8 15; do
  /usr/bin/time -f "%e %U %S %M" -o "${work}/time" "${vek}" network "${work}/e100k.fasta" \
    --quiet --format tsv -o "${work}/threads.tsv" -f --threads "${threads}"
  read -r seconds user system kilobytes < "${work}/time"
  echo "| 100,000 x 1,000 | ${threads} | ${seconds} s | ${user} s | ${system} s | $((kilobytes / 1024)) MB |"
  [[ ${threads} == 4 ]] && four=${seconds}
  [[ ${threads} == 15 ]] && fifteen=${seconds}
done
timed "${work}/t" "${vek}" network "${work}/e200k.fasta" --quiet --format tsv -o "${work}/g.tsv" -f
read -r seconds200 megabytes200 < "${work}/t"
timed "${work}/t" "${vek}" network "${work}/e100k.fasta" --quiet --format tsv -o "${work}/g.tsv" -f
read -r seconds100 _ < "${work}/t"
echo "| 200,000 x 1,000 | 15 | ${seconds200} s | | | ${megabytes200} MB |"
python3 - "${four}" "${fifteen}" "${seconds100}" "${seconds200}" <<'PY' || status=1
import sys
four, fifteen, s100, s200 = map(float, sys.argv[1:])
ok = fifteen <= 0.5 * four and s200 <= 4.5 * s100
print(f"\n15 threads against 4: {fifteen / four:.2f} (target 0.5); 200,000 against 100,000: "
      f"{s200 / s100:.2f} (target 4.5){'' if ok else ': missed'}")
sys.exit(0 if ok else 1)
PY

echo
timed "${work}/t" "${vek}" network "${work}/e10kx30k.fasta" --quiet --format tsv -o "${work}/l.tsv" -f
read -r seconds megabytes < "${work}/t"
echo "10,000 x 30,000: ${seconds} s, ${megabytes} MB (target 10 s)"
python3 -c "import sys; sys.exit(0 if ${seconds} <= 10 else 1)" || status=1

if command -v mpirun > /dev/null 2>&1 && grep -q "^vek_build_mpi\|VEK_MPIEXEC:FILEPATH=/" "${build_dir}/CMakeCache.txt"; then
  echo
  echo "Strong scaling at 50,000 x 1,000 (\`--format tsv -o\`): processes of one thread against threads of one process, with each process's peak memory:"
  echo
  echo "| workers | MPI processes | efficiency | peak, process 0 | peak, any other | threads | efficiency | peak |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|"
  for workers in 1 2 4 8; do
    rm -f "${work}"/peak.*
    # Each process's own peak, by its rank.
    timed "${work}/p" mpirun --oversubscribe --bind-to none -np "${workers}" bash -c \
      '/usr/bin/time -f %M -o "$0.$OMPI_COMM_WORLD_RANK" "$@"' "${work}/peak" "${vek}" network \
      "${work}/e50k.fasta" --quiet --format tsv -o "${work}/p.tsv" -f --threads 1
    timed "${work}/q" "${vek}" network "${work}/e50k.fasta" --quiet --format tsv -o "${work}/q.tsv" \
      -f --threads "${workers}"
    cmp -s "${work}/p.tsv" "${work}/q.tsv" || { echo "processes and threads differ" >&2; status=1; }
    read -r ps _ < "${work}/p"
    read -r ts tm < "${work}/q"
    zero=$(( $(cat "${work}/peak.0") / 1024 ))
    other=""
    for peak in "${work}"/peak.*; do
      [[ ${peak} == *.0 ]] && continue
      kb=$(cat "${peak}")
      [[ -z ${other} || ${kb} -gt ${other} ]] && other=${kb}
    done
    [[ -n ${other} ]] && other="$((other / 1024)) MB"
    [[ ${workers} == 1 ]] && { p1=${ps}; t1=${ts}; }
    python3 -c "print(f'| ${workers} | ${ps} s | {${p1} / (${workers} * ${ps}):.2f} | ${zero} MB | ${other} | ${ts} s | {${t1} / (${workers} * ${ts}):.2f} | ${tm} MB |')"
  done
fi

if [[ "${LARGE:-0}" == 1 ]]; then
  echo
  evolved 1000000 1000 5 "${work}/e1m.fasta"
  "${build_dir}/vek_tiles_bench" "${work}/e1m.fasta" 15 1 > "${work}/kernel1m"
  kernel1m=$(awk '$1 == "kernel_seconds" {print $2}' "${work}/kernel1m")
  timed "${work}/t" "${vek}" network "${work}/e1m.fasta" --quiet --format tsv -o "${work}/m.tsv" -f
  read -r seconds megabytes < "${work}/t"
  echo "1,000,000 x 1,000: ${seconds} s, ${megabytes} MB; the kernel alone ${kernel1m} s (targets 3 x kernel, 8 GB)"
  python3 -c "import sys; sys.exit(0 if ${seconds} <= 3 * ${kernel1m} and ${megabytes} <= 8192 else 1)" || status=1
fi
exit "${status}"
