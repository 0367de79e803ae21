#include "search/distance_matrix.h"

namespace vek {

bool ComputeDistances(const SequenceTable&, const RunFigures&, DistanceMatrix&, std::int16_t&,
                      ResultsFile&) {
  return false;
}
void WriteDistanceArray(const DistanceMatrix&, const RunFigures&, ResultsFile&) {}

}  // namespace vek
