# Turns a FASTA alignment into a sequence file: one sequence per line, in
# the order of the records (the first is the reference), CR LF line ends.
# Header lines (">name ...") are dropped; blanks and tabs inside the
# sequence lines are removed. Usage: awk -f fasta_to_chr.awk in.fasta > in.chr
/^>/ { if (seq != "") printf "%s\r\n", seq; seq = ""; next }
{ gsub(/[ \t\r]/, ""); seq = seq $0 }
END { if (seq != "") printf "%s\r\n", seq }
