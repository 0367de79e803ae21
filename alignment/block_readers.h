#pragma once
// Alignments written in blocks of "name residues" lines, each read by a
// small reader of its own, in one pass:
// - CLUSTAL (.aln): a first line beginning with CLUSTAL (or MUSCLE,
//   PROBCONS); in each block a line per sequence, "name residues [count]";
//   lines beginning with a blank (the conservation marks) are passed over.
// - Stockholm: "# STOCKHOLM 1.0", lines "name residues", markup lines
//   beginning with '#' passed over, "//" ends the alignment; '.' and '-'
//   are gaps, lower case (insertions) is read as upper case.
// - MSF (GCG): a header up to the line "//", then blocks of lines
//   "name residues residues ..." (blanks among the residues passed over);
//   lines of numbers only (positions) are passed over; '.' and '~' are
//   gaps.
// A sequence's rows are joined in the order of the blocks; the first block
// gives the order of the sequences. Lines end with LF, CR LF or CR alone.

#include <string_view>

#include "alignment/alignment.h"
#include "base/whole_file.h"

namespace vek::alignment {

/// Each reads its format (bytes checked by the guard, without its mark);
/// `pass` is told of each line read. Throws AlignmentError with line and
/// column, also for sequences of unequal length.
Alignment ReadClustal(std::string_view text, TextPass pass = {});
Alignment ReadStockholm(std::string_view text, TextPass pass = {});
Alignment ReadMsf(std::string_view text, TextPass pass = {});

}  // namespace vek::alignment
