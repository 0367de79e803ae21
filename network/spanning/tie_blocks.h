#pragma once
// The tie structure of the minimal spanning trees.
//
// Take the distances in ascending order, as Kruskal's method does: the
// sequences that the shorter links join form components, the same for every
// minimal tree. A minimal tree takes from each distance class a spanning
// forest of that class's links over those components, so the class's links
// fall into groups, one per set of components that the class joins into
// one, and every minimal tree is one spanning tree of each group's
// multigraph (nodes: components, edges: links) and no more.
//
// A group's spanning trees split further over its blocks (its biconnected
// pieces, found by Tarjan's method): a spanning tree of the group is one
// spanning tree of each block, chosen freely. A block of one link is in every
// minimal tree.

#include <cstdint>
#include <span>
#include <vector>

#include "network/spanning/minimal_links.h"

namespace vek::network {

/// Where a link lies: its block and its ends' nodes in the block (0-based).
struct LinkPlace {
  std::uint32_t block = 0;
  std::uint32_t u = 0;
  std::uint32_t v = 0;
};

struct TieBlock {
  std::uint32_t distance = 0;
  std::uint32_t nodeCount = 0;
  /// Indices into the links as given, ascending.
  std::vector<std::uint32_t> links;
};

struct TieBlocks {
  std::vector<TieBlock> blocks;
  /// One per link as given.
  std::vector<LinkPlace> places;
  /// Groups of links of one class that join one set of components.
  std::uint64_t groupCount = 0;
};

/// `links` sorted by distance (as FindMinimalLinks gives them) among
/// sequences 0 .. sequenceCount - 1: every link joins two components that
/// the shorter links leave apart.
TieBlocks SortIntoBlocks(std::size_t sequenceCount, std::span<const CandidateLink> links);

}  // namespace vek::network
