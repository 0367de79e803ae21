#!/usr/bin/env bash
# The README's conversion recipes turn FASTA and PHYLIP alignments into the
# one-sequence-per-line input, and the result reads as expected.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '>human first\nACGT\nAC\n>chimp\nACG T\r\nAA\n\n>gorilla\nACCTAC\n' > "$work/in.fasta"
printf '3 6\nhuman     ACGTAC\nchimp     ACG TAA\ngorilla   ACCTAC\n' > "$work/in.phy"
expected=$(printf 'ACGTAC\r\nACGTAA\r\nACCTAC\r\n' | od -c)
got=$(awk -f "$root/examples/fasta_to_chr.awk" "$work/in.fasta" | od -c)
[ "$got" = "$expected" ] || { echo "FASTA recipe gave:"; echo "$got"; exit 1; }
got=$(awk -f "$root/examples/phylip_to_chr.awk" "$work/in.phy" | od -c)
[ "$got" = "$expected" ] || { echo "PHYLIP recipe gave:"; echo "$got"; exit 1; }
echo "conversion recipes: 2 passed, 0 failed"
