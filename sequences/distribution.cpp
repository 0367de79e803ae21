#include "sequences/distribution.h"

namespace vek {

void ResetCounts(MutationCounts&) {}
void CountSimpleSum(const SequenceTable&, const RunFigures&, MutationCounts&) {}
void WriteDistribution(const MutationCounts&, const RunFigures&, ResultsFile&) {}

}  // namespace vek
