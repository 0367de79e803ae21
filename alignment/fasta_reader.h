#pragma once
// FASTA alignments, read by a reader of their own in one pass: each record a
// `>` line with the name, then the lines of its sequence.

#include <string_view>

#include "alignment/alignment.h"
#include "base/whole_file.h"

namespace vek::alignment {

/// Reads a FASTA text (bytes checked by the guard, without its mark). Lines
/// end with LF, CR LF or CR alone, the last one may have no line end. The
/// name is the `>` line after the `>`, blanks at either end left out, its
/// bytes otherwise kept. Blanks among the residues are passed over; every
/// other byte must be a residue (residue.h), in either case. Blank lines
/// are passed over anywhere. Throws AlignmentError, also for sequences of
/// unequal length. `pass` is told of each line read.
Alignment ReadFasta(std::string_view text, TextPass pass = {});

}  // namespace vek::alignment
