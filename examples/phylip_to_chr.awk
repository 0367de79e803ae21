# Turns a sequential PHYLIP alignment (first line "count length", then one
# line per sequence: name, blanks, bases) into a sequence file: one sequence
# per line, in file order, CR LF line ends. Names are dropped; blanks inside
# the bases are removed. Usage: awk -f phylip_to_chr.awk in.phy > in.chr
NR == 1 { next }
NF > 0 { $1 = ""; gsub(/[ \t\r]/, ""); printf "%s\r\n", $0 }
