#pragma once
// The links of the minimum spanning network: every pair of sequences that
// lies in at least one minimal spanning tree.
//
// One minimal tree is grown by Prim's method; a pair lies in some minimal tree
// exactly when its distance equals the largest distance on the tree's path
// between its ends (it can then take that edge's place; it can never be
// shorter). That largest distance is the length at which Kruskal's joins of
// the tree's edges first put the two sequences together, so the pairs across
// each join are tested against its length. Distances come from the table or
// are counted on the fly, bounded first from below by the triangle
// inequality over a few pivot sequences and stopping as soon as they pass
// the bound they are compared with; memory stays proportional to the
// sequences and the links found.

#include <cstdint>
#include <vector>

namespace vek::network {

class ComparablePairs;
class DistanceTable;
class EncodedSequences;
class Progress;
class WorkerTeam;

/// Sequences a < b, 0-based.
struct CandidateLink {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t distance = 0;

  friend bool operator==(const CandidateLink&, const CandidateLink&) = default;
};

/// The number of the pair (k, j), k > j, counted from 1 for (2, 1) in the
/// order (2,1), (3,1), (3,2), (4,1) ... with 1-based k and j.
inline std::uint64_t PairNumber(std::uint64_t k, std::uint64_t j) {
  return (k - 1) * (k - 2) / 2 + j;
}

/// The pair number of a link of 0-based sequences.
inline std::uint64_t PairNumberOf(const CandidateLink& link) {
  return PairNumber(link.b + 1, link.a + 1);
}

struct MinimalLinks {
  std::uint64_t minimalSum = 0;
  /// By distance, then by pair number.
  std::vector<CandidateLink> links;
};

MinimalLinks FindMinimalLinks(const DistanceTable& table, WorkerTeam& team, Progress& progress);
MinimalLinks FindMinimalLinks(const EncodedSequences& sequences, WorkerTeam& team,
                              Progress& progress);
/// The same, where the pairs that `pairs` finds without a shared column have
/// no distance: never a link, never in the tree. The pairs that remain must
/// join every sequence.
MinimalLinks FindMinimalLinks(const DistanceTable& table, const ComparablePairs& pairs,
                              WorkerTeam& team, Progress& progress);
MinimalLinks FindMinimalLinks(const EncodedSequences& sequences, const ComparablePairs& pairs,
                              WorkerTeam& team, Progress& progress);

}  // namespace vek::network
