#include "search/tree_search.h"

namespace vek {

void SearchMinimalTrees(const DistanceMatrix&, int, std::int16_t&, TreeList&) {}
void FindMinimalTrees(const DistanceMatrix&, int, std::int16_t&, TreeList&, ResultsFile&) {}

}  // namespace vek
