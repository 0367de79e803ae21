#include "report/tree_distribution.h"

#include <algorithm>

namespace vek {

void CountTreeMutations(const EdgeSet& edges, const SequenceTable& table, const RunFigures& figures,
                        MutationCounts& counts) {
  std::fill_n(counts.Data(), kMaxLenLimit, std::int16_t{0});
  CheckIndex(figures.seqCount, 0, kMaxSeqLimit, "seqCount");
  CheckIndex(figures.usedLength, 0, kMaxLenLimit, "usedLength");
  const int usedLength = figures.usedLength;
  std::int16_t* count = counts.Data();
  for (int e = 1; e <= figures.seqCount - 1; ++e) {
    const unsigned char* parent = table.Row(edges[e].first);
    const unsigned char* child = table.Row(edges[e].second);
    for (int q = 0; q < usedLength; ++q) {
      if (parent[q] != child[q]) ++count[q];
    }
  }
}

}  // namespace vek
