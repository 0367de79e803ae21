#pragma once
// Roots every listed tree at sequence 1: edges become (parent, child) in
// depth-first preorder; counts the trees.

#include <array>
#include <cstdint>

#include "search/tree_list.h"

namespace vek {

/// One flag per sequence, one-based, for the walk: a flag means the walk
/// has reached that sequence in the tree in hand. Cleared before each tree.
class VisitedFlags {
 public:
  bool& At(int sequence) {
    CheckIndex(sequence, 1, kMaxSeqLimit, "VisitedFlags");
    return flags_[static_cast<std::size_t>(sequence - 1)];
  }
  void Clear(int count) {
    for (int s = 1; s <= count; ++s) At(s) = false;
  }

 private:
  std::array<bool, kMaxSeqLimit> flags_{};
};

/// Orients one tree of `seqCount` sequences in place: rooted at sequence 1,
/// its edges (parent, child) in depth-first preorder, the children of a node
/// in the order their edges stood.
void OrientTree(int seqCount, EdgeSet& edges, VisitedFlags& visited, EdgeSet& orientedEdges);

/// Orients every tree of `trees` in place and adds 1 to `treeCount` per tree.
void OrientTrees(int seqCount, TreeList& trees, VisitedFlags& visited, EdgeSet& orientedEdges,
                 std::int64_t& treeCount);

/// The walk of one tree from `node`: every unvisited edge at `node` is turned
/// to read (`node`, other end), recorded as the next entry of `orientedEdges`
/// (`recordedCount` counts them) and followed at once into its other end.
/// Each call keeps its own scan position, so the scan of `node` resumes
/// where it stopped when the walk below an edge returns.
void OrientFrom(int node, EdgeSet& edges, int seqCount, VisitedFlags& visited,
                EdgeSet& orientedEdges, std::int16_t& recordedCount);

}  // namespace vek
