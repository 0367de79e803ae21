#pragma once
// The exhaustive spanning-tree search, candidate by candidate, without any
// cut: every combination of seqCount - 1 pairs is built by `SearchTrees`,
// checked by the touch test and by `MarkReachable`, and compared against
// `minimalSum`. Far too slow for twelve sequences; the tests and the
// benchmarks hold the fast search against it.

#include <cstdint>
#include <functional>

#include "search/distance_matrix.h"
#include "search/tree_list.h"

namespace vek::test {

/// What became of one complete candidate.
enum class CandidateVerdict {
  kUntouched,     ///< some sequence is in none of its pairs
  kDisconnected,  ///< touches every sequence but does not join them
  kSpanning,      ///< a spanning tree; its sum was compared with minimalSum
};

/// Sees every complete candidate, in the order built.
using CandidateObserver = std::function<void(const EdgeSet& candidate, CandidateVerdict verdict)>;

/// Same contract as SearchMinimalTrees, by building every candidate.
void ExhaustiveSearchTrees(const DistanceMatrix& distances, int seqCount, std::int16_t& minimalSum,
                           TreeList& trees, const CandidateObserver& observer = nullptr);

}  // namespace vek::test
