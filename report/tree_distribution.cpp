#include "report/tree_distribution.h"

namespace vek {

void CountTreeMutations(const EdgeSet&, const SequenceTable&, const RunFigures&, MutationCounts&) {}

}  // namespace vek
