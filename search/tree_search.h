#pragma once
// The search for every spanning tree of minimal distance sum.

#include <cstdint>

#include "search/distance_matrix.h"
#include "search/tree_list.h"

namespace vek {

class ResultsFile;

/// Lists in `trees` every spanning tree of sequences 1 .. seqCount whose
/// distance sum is smallest, each once, edges as (larger, smaller) in
/// ascending pair-number order, the trees in ascending order of their
/// pair-number sets read from the highest pair down; lowers `minimalSum`
/// (an upper bound on entry) to that sum. Needs seqCount >= 2.
void SearchMinimalTrees(const DistanceMatrix& distances, int seqCount, std::int16_t& minimalSum,
                        TreeList& trees);

/// The number of spanning trees of sequences 1 .. seqCount whose distance
/// sum is smallest: the number SearchMinimalTrees lists, known before any is
/// listed. 0 for fewer than two sequences.
std::int64_t CountMinimalTrees(const DistanceMatrix& distances, int seqCount);

/// The minimal-sum line, "    Minimal distance sum = " and the sum
/// right-aligned in four characters, and an empty line.
void WriteMinimalSum(std::int16_t minimalSum, ResultsFile& results);

/// The search, then its block.
void FindMinimalTrees(const DistanceMatrix& distances, int seqCount, std::int16_t& minimalSum,
                      TreeList& trees, ResultsFile& results);

}  // namespace vek
