/*
 * Splits links sorted by distance into the blocks from which minimal trees are put together. Each
 * run of equal distances becomes a small multigraph whose nodes are the components left by the
 * shorter links, and a depth-first search with an edge stack cuts it into blocks. Each block gets
 * its own node numbers from 0, recorded per link in the places. Only when a class is finished are
 * its links joined into the components, so the classes must be handled in ascending order.
 */
#include "network/spanning/tie_blocks.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "network/spanning/disjoint_sets.h"

namespace vek::network {

namespace {

// Stands for "no number yet" and for the missing edge above a search root, so no real index may
// reach it.
constexpr std::uint32_t kNone = UINT32_MAX;

/// One distance class as a multigraph over the components it touches.
struct ClassGraph {
  std::vector<std::uint32_t> endA;  ///< per class edge, its local nodes
  std::vector<std::uint32_t> endB;
  // Holds nodes + 1 offsets: the entries of node v are first[v] up to, but not including, first[v
  // + 1].
  std::vector<std::uint32_t> first;  ///< adjacency of each node ...
  std::vector<std::uint32_t> neighbour;
  std::vector<std::uint32_t> edgeOf;  ///< ... and the edge it goes by
  std::uint32_t nodes = 0;
};

// Counts each node's degree one place to the right, so that the running sum gives the offsets:
// edges 0-1 and 0-2 count as {0, 2, 1, 1} and sum to {0, 2, 3, 4}.
void BuildAdjacency(ClassGraph& graph) {
  const std::size_t edges = graph.endA.size();
  graph.first.assign(graph.nodes + 1, 0);
  for (std::size_t e = 0; e < edges; ++e) {
    ++graph.first[graph.endA[e] + 1];
    ++graph.first[graph.endB[e] + 1];
  }
  std::partial_sum(graph.first.begin(), graph.first.end(), graph.first.begin());
  graph.neighbour.resize(2 * edges);
  graph.edgeOf.resize(2 * edges);
  std::vector<std::uint32_t> fill(graph.first.begin(), graph.first.end() - 1);
  for (std::size_t e = 0; e < edges; ++e) {
    const std::uint32_t a = graph.endA[e];
    const std::uint32_t b = graph.endB[e];
    graph.neighbour[fill[a]] = b;
    graph.edgeOf[fill[a]++] = static_cast<std::uint32_t>(e);
    graph.neighbour[fill[b]] = a;
    graph.edgeOf[fill[b]++] = static_cast<std::uint32_t>(e);
  }
}

/// Calls take(edges of one block) for every block of the multigraph; parallel
/// edges are one block. Returns the number of connected pieces.
template <class Take>
std::uint64_t ForEachBlock(const ClassGraph& graph, Take take) {
  // The search keeps its own stack, so a long chain of components cannot exhaust the call stack.
  struct Frame {
    std::uint32_t node;
    std::uint32_t viaEdge;
    std::uint32_t next;
  };
  // Zero means not yet reached, which is why the clock is advanced before its first use.
  std::vector<std::uint32_t> discovered(graph.nodes, 0);
  std::vector<std::uint32_t> low(graph.nodes, 0);
  std::vector<Frame> frames;
  std::vector<std::uint32_t> edgeStack;
  std::vector<std::uint32_t> block;
  std::uint32_t clock = 0;
  std::uint64_t pieces = 0;
  for (std::uint32_t start = 0; start < graph.nodes; ++start) {
    if (discovered[start] != 0) continue;
    ++pieces;
    discovered[start] = low[start] = ++clock;
    frames.push_back(Frame{start, kNone, graph.first[start]});
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const std::uint32_t v = frame.node;
      if (frame.next < graph.first[v + 1]) {
        const std::uint32_t w = graph.neighbour[frame.next];
        const std::uint32_t e = graph.edgeOf[frame.next];
        ++frame.next;
        // Compares the edge, not the node: a parallel edge back to the parent still counts as a
        // way back, which keeps parallel links in one block.
        if (e == frame.viaEdge) continue;
        if (discovered[w] == 0) {
          edgeStack.push_back(e);
          discovered[w] = low[w] = ++clock;
          // May move the frames, so `frame` must not be used after this.
          frames.push_back(Frame{w, e, graph.first[w]});
        } else if (discovered[w] < discovered[v]) {
          // A non-tree edge is met from both ends; stacking it only from the later end puts it in
          // its block once.
          edgeStack.push_back(e);
          low[v] = std::min(low[v], discovered[w]);
        }
        continue;
      }
      const Frame done = frame;
      frames.pop_back();
      if (frames.empty()) break;
      const std::uint32_t u = frames.back().node;
      low[u] = std::min(low[u], low[done.node]);
      // Nothing below done.node reaches above u, so the edges stacked since viaEdge are one block.
      // In a triangle discovered as 1, 2, 3, the last node lowers low to 1; the test fails at the
      // middle node (1 < 2) and holds at the first (1 >= 1), giving all three edges together.
      if (low[done.node] >= discovered[u]) {
        block.clear();
        for (;;) {
          const std::uint32_t e = edgeStack.back();
          edgeStack.pop_back();
          block.push_back(e);
          if (e == done.viaEdge) break;
        }
        take(block);
      }
    }
  }
  return pieces;
}

}  // namespace

TieBlocks SortIntoBlocks(std::size_t sequenceCount, std::span<const CandidateLink> links) {
  TieBlocks result;
  result.places.resize(links.size());
  DisjointSets components(sequenceCount);
  // Local numbers of the components a class touches; kNone elsewhere.
  std::vector<std::uint32_t> localOf(sequenceCount, kNone);
  std::vector<std::uint32_t> touched;
  std::vector<std::uint32_t> blockNode;  // per class node: its number in the current block
  ClassGraph graph;

  std::size_t begin = 0;
  while (begin < links.size()) {
    std::size_t end = begin;
    while (end < links.size() && links[end].distance == links[begin].distance) ++end;

    graph.endA.clear();
    graph.endB.clear();
    graph.nodes = 0;
    touched.clear();
    auto local = [&](std::uint32_t sequence) {
      const std::uint32_t root = components.Find(sequence);
      if (localOf[root] == kNone) {
        localOf[root] = graph.nodes++;
        touched.push_back(root);
      }
      return localOf[root];
    };
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint32_t a = local(links[i].a);
      const std::uint32_t b = local(links[i].b);
      // Ends already joined by shorter links, or a link from a sequence to itself, break the
      // precondition on `links`.
      if (a == b) throw std::logic_error("a link within one component");
      graph.endA.push_back(a);
      graph.endB.push_back(b);
    }
    BuildAdjacency(graph);
    blockNode.assign(graph.nodes, kNone);
    result.groupCount += ForEachBlock(graph, [&](const std::vector<std::uint32_t>& edges) {
      TieBlock block;
      block.distance = links[begin].distance;
      const auto blockIndex = static_cast<std::uint32_t>(result.blocks.size());
      auto number = [&](std::uint32_t node) {
        if (blockNode[node] == kNone) blockNode[node] = block.nodeCount++;
        return blockNode[node];
      };
      std::vector<std::uint32_t> sorted(edges);
      // Edges come off the stack in search order; sorting makes the block's links ascending and
      // its node numbers follow first appearance.
      std::sort(sorted.begin(), sorted.end());
      for (const std::uint32_t e : sorted) {
        const std::uint32_t linkIndex = static_cast<std::uint32_t>(begin + e);
        LinkPlace& place = result.places[linkIndex];
        place.block = blockIndex;
        place.u = number(graph.endA[e]);
        place.v = number(graph.endB[e]);
        block.links.push_back(linkIndex);
      }
      // A node can lie in several blocks of the class, so its number is cleared before the next
      // block counts from 0 again.
      for (const std::uint32_t e : sorted) {
        blockNode[graph.endA[e]] = kNone;
        blockNode[graph.endB[e]] = kNone;
      }
      result.blocks.push_back(std::move(block));
    });
    // Joining any earlier would make the third link of a triangle of equal distances look like a
    // link within one component.
    for (std::size_t i = begin; i < end; ++i) components.Join(links[i].a, links[i].b);
    // Clears just the entries this class set, using the roots as they were before the joins.
    for (const std::uint32_t root : touched) localOf[root] = kNone;
    begin = end;
  }
  return result;
}

}  // namespace vek::network
