#pragma once
// NEXUS and FASTA alignments, read through the NEXUS Class Library.

#include <string_view>

#include "alignment/alignment.h"

namespace vek::alignment {

/// Reads the first CHARACTERS or DATA block of a NEXUS text: interleaved or
/// not, with its MATCHCHAR, MISSING and GAP symbols, comments and
/// ambiguity sets. Taxon names follow the NEXUS rules (an underscore stands
/// for a blank). Only DNA, RNA and NUCLEOTIDE data are accepted. Throws
/// AlignmentError.
Alignment ReadNexus(std::string_view text);

/// Reads a FASTA text: each record a '>' line with the name and the lines of
/// its sequence. A text whose residues hold U and no T is read as RNA.
/// Throws AlignmentError, also for sequences of unequal length.
Alignment ReadFasta(std::string_view text);

}  // namespace vek::alignment
