#pragma once
// Every minimal spanning tree, one after another, in the two programs' order:
// ascending order of the trees' pair-number sets read as binary numbers (bit
// p for the pair numbered p).
//
// The pairs are decided from the highest number down, first left out, then
// taken, which visits the sets in that order. Only the links of blocks with
// more than one spanning tree are decided; the other links are in every
// tree. A decision is followed only while every block can still be
// completed: the links taken in a block must not close a cycle, and the links
// of a block not left out must keep it connected. Then every decision
// followed ends in a tree, and the work grows with the trees listed.

#include <cstdint>
#include <functional>
#include <span>

namespace vek::network {

struct MinimalNetwork;

/// A tree's edge: sequences k > j, 1-based.
struct TreeEdge {
  std::uint32_t k = 0;
  std::uint32_t j = 0;

  friend bool operator==(const TreeEdge&, const TreeEdge&) = default;
};

/// Sees each tree's edges in ascending pair number (valid during the call);
/// returns false to stop the listing.
using TreeVisitor = std::function<bool(std::span<const TreeEdge> tree)>;

/// Lists at most `limit` trees of `network` (0: every tree); returns how
/// many were listed. Throws std::runtime_error for a network that does not
/// spell out its member pairs (MinimalNetwork::spelledOut).
std::uint64_t ListMinimalTrees(const MinimalNetwork& network, std::uint64_t limit,
                               const TreeVisitor& visit);

}  // namespace vek::network
