#include "tree_drawing/orientation.h"

#include <utility>

namespace vek {

void OrientFrom(int node, EdgeSet& edges, int seqCount, VisitedFlags& visited,
                EdgeSet& orientedEdges, std::int16_t& recordedCount) {
  // The bound and the scan position (edge, end) belong to this call alone.
  const int edgeCount = seqCount - 1;
  for (int e = 1; e <= edgeCount; ++e) {
    for (int end = 1; end <= 2; ++end) {
      Edge& edge = edges[e];
      const int here = end == 1 ? edge.first : edge.second;
      if (here != node) continue;
      visited.At(node) = true;
      const int other = end == 1 ? edge.second : edge.first;
      if (visited.At(other)) continue;  // the edge up to the parent of `node`
      if (end == 2) std::swap(edge.first, edge.second);
      if (recordedCount < edgeCount) {
        ++recordedCount;
        orientedEdges[recordedCount] = edge;
      }
      if (!visited.At(other)) {
        OrientFrom(other, edges, seqCount, visited, orientedEdges, recordedCount);
      }
    }
  }
}

// The list is changed in place (each tree's edges are reoriented), which a
// const list would hide.
// cppcheck-suppress constParameter
void OrientTrees(int seqCount, TreeList& trees, VisitedFlags& visited, EdgeSet& orientedEdges,
                 std::int64_t& treeCount) {
  for (EdgeSet& edges : trees) {
    ++treeCount;
    OrientTree(seqCount, edges, visited, orientedEdges);
  }
}

void OrientTree(int seqCount, EdgeSet& edges, VisitedFlags& visited, EdgeSet& orientedEdges) {
  CheckIndex(seqCount, 0, kMaxSeqLimit, "seqCount");
  std::int16_t recordedCount = 0;
  visited.Clear(seqCount);
  OrientFrom(1, edges, seqCount, visited, orientedEdges, recordedCount);
  for (int e = 1; e <= seqCount - 1; ++e) edges[e] = orientedEdges[e];
}

}  // namespace vek
