#pragma once
// The distribution of mutations per position and the block that writes it.

#include "sequences/mutation_counts.h"
#include "sequences/sequence_table.h"

namespace vek {

class ResultsFile;

/// Sets every count to 0.
void ResetCounts(MutationCounts& counts);

/// Adds to each position 1 .. usedLength the number of sequences 2 .. seqCount
/// whose character there differs from the reference's.
void CountSimpleSum(const SequenceTable& table, const RunFigures& figures, MutationCounts& counts);

/// Writes the four-line distribution block of positions 1 .. usedLength.
void WriteDistribution(const MutationCounts& counts, const RunFigures& figures,
                       ResultsFile& results);

}  // namespace vek
