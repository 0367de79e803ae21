#pragma once
// The distribution of mutations along one tree's edges.

#include "search/tree_list.h"
#include "sequences/mutation_counts.h"
#include "sequences/sequence_table.h"

namespace vek {

/// Sets all counts to 0, then adds for each edge 1 .. seqCount - 1 and each
/// position 1 .. usedLength a 1 where the edge's two sequences differ.
void CountTreeMutations(const EdgeSet& edges, const SequenceTable& table, const RunFigures& figures,
                        MutationCounts& counts);

}  // namespace vek
