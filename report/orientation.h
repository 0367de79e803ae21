#pragma once
// Roots every listed tree at sequence 1: edges become (parent, child) in
// depth-first preorder; counts the trees.

#include <cstdint>

#include "search/tree_list.h"

namespace vek {

/// Orients every tree of `trees` in place and adds 1 to `treeCount` per tree.
void OrientTrees(int seqCount, TreeList& trees, VisitedFlags& visited, EdgeSet& orientedEdges,
                 std::int64_t& treeCount);

}  // namespace vek
