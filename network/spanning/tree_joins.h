#pragma once
// A spanning tree as Kruskal's method joins its edges, shortest first: the
// largest distance on the tree path between two sequences is the length at
// the join where they first meet.

#include <cstdint>
#include <vector>

namespace vek::network {

/// parent[v] and the distance to it, for v = 1 .. n - 1; sequence 0 is the root.
struct SpanningTree {
  std::vector<std::uint32_t> parent;
  std::vector<std::uint32_t> length;
  std::uint64_t sum = 0;
};

/// The tree as Kruskal's method joins it: each join of two components, with
/// the length of the edge that joins them. The largest distance on the tree
/// path between two sequences is the length at the join where they first
/// meet. With the sequences in the order of a walk of the joins, each
/// join's two components are two adjacent ranges of that order.
struct Joins {
  std::vector<std::uint32_t> order;  ///< the sequences, walk order
  struct Join {
    std::uint32_t begin;   ///< first component: order[begin, middle)
    std::uint32_t middle;  ///< second: order[middle, end)
    std::uint32_t end;
    std::uint32_t length;
  };
  std::vector<Join> joins;
};

Joins JoinsOf(const SpanningTree& tree);

}  // namespace vek::network
