#pragma once
// How many spanning trees of minimal distance sum there are, known before any
// of them is listed.

#include <cstdint>

#include "search/distance_matrix.h"

namespace vek {

/// The number of spanning trees of sequences 1 .. seqCount whose distance
/// sum is smallest: the number SearchMinimalTrees lists. 0 for fewer than
/// two sequences. Exact for up to kMaxSeqLimit sequences (at most 12^10).
std::int64_t CountMinimalTrees(const DistanceMatrix& distances, int seqCount);

}  // namespace vek
