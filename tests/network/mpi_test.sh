#!/usr/bin/env bash
# vek network under mpirun: 1, 2 and 4 processes give the same bytes as one
# process, in every format, on small and medium inputs with ties, identical
# sequences and --missing pairwise; a process killed during the run ends the
# job with a non-zero status, a message from process 0 and no output file.
#
#   tests/network/mpi_test.sh VEK MPIRUN SOURCE_DIR
set -euo pipefail
vek=$1
mpirun=$2
source_dir=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# Under the sanitizers, Open MPI's own components (loaded and unloaded at
# run time, so that their frames have no name to suppress them by) keep
# memory for the life of the job: leaks are not checked in these processes.
# Every other check of the sanitizers stays, and vek's own code is checked
# for leaks by every other test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+${ASAN_OPTIONS}:}detect_leaks=0"
# Processes share the machine: no binding to cores, however many.
launch=("$mpirun" --oversubscribe --bind-to none)
failed=0

# evolved COUNT LENGTH SEED UNKNOWN: sequences evolved along a random tree,
# each a copy of an earlier one (one in ten exact) with 1 to 3 changes; with
# UNKNOWN, one base in eight of each new copy is N.
evolved() {
  awk -v n="$1" -v len="$2" -v seed="$3" -v unknown="$4" 'BEGIN {
    srand(seed); split("A C G T", base, " ")
    s = ""; for (i = 0; i < len; i++) s = s base[int(rand() * 4) + 1]
    row[0] = s; print ">s0"; print s
    for (k = 1; k < n; k++) {
      s = row[int(rand() * k)]
      if (rand() >= 0.1) {
        for (m = 1 + int(rand() * 3); m > 0; m--) {
          p = int(rand() * len) + 1
          s = substr(s, 1, p - 1) base[int(rand() * 4) + 1] substr(s, p + 1)
        }
      }
      row[k] = s
      if (unknown) {
        for (m = int(len / 8); m > 0; m--) {
          p = int(rand() * len) + 1
          s = substr(s, 1, p - 1) "N" substr(s, p + 1)
        }
      }
      print ">s" k; print s
    }
  }'
}

evolved 300 60 1 0 > ties300.fasta
evolved 3000 200 2 0 > medium.fasta
evolved 800 120 3 1 > unknown.fasta

# same NAME INPUT OPTIONS...: each format, one process and 1, 2 and 4.
same() {
  local name=$1 input=$2
  shift 2
  for format in text json tsv newick; do
    "$vek" network "$input" --format "$format" -o "one.$format" -q -f --threads 2 "$@"
    for ranks in 1 2 4; do
      rm -f "job.$format"
      if ! "${launch[@]}" -np "$ranks" "$vek" network "$input" --format "$format" \
             -o "job.$format" -q --threads 1 "$@" > job.log 2>&1; then
        echo "mpi $name, $format, $ranks processes: failed"
        cat job.log
        failed=$((failed + 1))
      elif ! cmp -s "one.$format" "job.$format"; then
        echo "mpi $name, $format, $ranks processes: not the bytes of one process"
        failed=$((failed + 1))
      fi
    done
  done
}

same primates "$source_dir/examples/primates12.chr"
same ties "$source_dir/tests/network/ties.fasta"
same evolved300 ties300.fasta
same medium medium.fasta
same pairwise unknown.fasta --missing pairwise

# Progress and notes come from process 0 alone: the job's standard error
# holds each note once.
"${launch[@]}" -np 3 "$vek" network medium.fasta -o notes.txt --threads 1 > job.log 2>&1
notes=$(grep -c "identical to an earlier one" job.log || true)
if [[ $notes != 1 ]]; then
  echo "mpi notes: $notes copies of the note on identical sequences, expected 1"
  cat job.log
  failed=$((failed + 1))
fi

# A process killed during the run: the job ends with a non-zero status,
# process 0 says why, and no output file is left.
evolved 60000 1000 4 0 > large.fasta
"${launch[@]}" -np 3 "$vek" network large.fasta -o killed.txt -q --threads 1 > killed.log 2>&1 &
job=$!
victim=""
for _ in $(seq 1 200); do
  for pid in $(pgrep -f "network large.fasta -o killed.txt" || true); do
    if tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qx "OMPI_COMM_WORLD_RANK=1"; then
      victim=$pid
    fi
  done
  [[ -n $victim ]] && break
  sleep 0.05
done
status=0
if [[ -z $victim ]]; then
  echo "mpi killed: process 1 never started"
  failed=$((failed + 1))
else
  sleep 0.5
  kill -9 "$victim" 2> /dev/null || true
fi
wait "$job" || status=$?
if [[ $status -eq 0 ]]; then
  echo "mpi killed: the job ended with status 0"
  failed=$((failed + 1))
fi
if ! grep -q "^vek: the job was stopped by the MPI launcher" killed.log; then
  echo "mpi killed: process 0 did not say why the job ended"
  cat killed.log
  failed=$((failed + 1))
fi
leftover=$(ls -A | grep -c "^killed\.txt\|^\.killed" || true)
if [[ $leftover != 0 ]]; then
  echo "mpi killed: left $(ls -A | grep "killed" | tr '\n' ' ')"
  failed=$((failed + 1))
fi

if [[ $failed -ne 0 ]]; then
  echo "mpi: $failed failed"
  exit 1
fi
echo "mpi: every case passed"
