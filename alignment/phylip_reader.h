#pragma once
// PHYLIP alignments: a header "count length", then the sequences, each
// beginning with its name, whole one after another (sequential) or in
// blocks of lines (interleaved). Names are ten characters (strict) or end
// at the first blank (relaxed); a name shorter than ten characters may stand
// alone on its line. Blanks and digits among the residues are passed over;
// '.' means the first sequence's residue. Text after the last sequence is
// passed over with a warning.

#include <string_view>

#include "alignment/alignment.h"
#include "alignment/format.h"
#include "base/whole_file.h"

namespace vek::alignment {

/// Reads `text` as PHYLIP with the given names and layout; kAny tries each
/// reading. Of the readings that succeed, one that reads the whole text is
/// preferred to one that leaves text after the last sequence. When readings
/// succeed with different results, the error names them and asks for
/// --format; when none succeeds, the error is the one of the reading that
/// got furthest. Each reading is a pass of its own (`pass`), told of each
/// line read. Throws AlignmentError.
Alignment ReadPhylip(std::string_view text, PhylipNames names, PhylipLayout layout,
                     TextPass pass = {});

}  // namespace vek::alignment
