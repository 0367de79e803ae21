/*
 * Replays a spanning tree's edges from shortest to longest with a union-find, recording each join
 * as a node over the two components it merges. A walk down from the last join then lays out the
 * sequences so that each component is one contiguous range, and fills in the bounds of each join.
 */
#include "network/spanning/tree_joins.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vek::network {

Joins JoinsOf(const SpanningTree& tree) {
  const std::size_t n = tree.parent.size();
  std::vector<std::uint32_t> edges;  // by the sequence that hangs from its parent
  for (std::size_t v = 1; v < n; ++v) edges.push_back(static_cast<std::uint32_t>(v));
  // Stable, so edges of equal length join in ascending sequence order and the result is
  // repeatable.
  std::stable_sort(edges.begin(), edges.end(), [&](std::uint32_t x, std::uint32_t y) {
    return tree.length[x] < tree.length[y];
  });
  // Nodes 0 .. n - 1 are the sequences, n + k the k-th join.
  std::vector<std::uint32_t> root(n);
  std::iota(root.begin(), root.end(), 0U);
  std::vector<std::uint32_t> node(n);  // per component root: its node in the join tree
  std::iota(node.begin(), node.end(), 0U);
  auto find = [&](std::uint32_t x) {
    while (root[x] != x) x = root[x] = root[root[x]];
    return x;
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> children;
  std::vector<std::uint32_t> length;
  for (const std::uint32_t v : edges) {
    const std::uint32_t x = find(v);
    const std::uint32_t y = find(tree.parent[v]);
    children.emplace_back(node[x], node[y]);
    length.push_back(tree.length[v]);
    root[x] = y;
    // The new root y now stands for this join; with n = 4 the first join is node 4.
    node[y] = static_cast<std::uint32_t>(n + children.size() - 1);
  }
  // Walk from the last join, left before right, numbering the sequences.
  Joins joins;
  joins.order.reserve(n);
  joins.joins.resize(children.size());
  struct Frame {
    std::uint32_t node;
    std::uint8_t stage;
  };
  std::vector<Frame> frames;
  // No sequences leave everything empty; a single one is walked as a leaf, with no joins.
  if (n > 0)
    frames.push_back({n == 1 ? 0U : static_cast<std::uint32_t>(n + children.size() - 1), 0});
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.node < n) {
      joins.order.push_back(frame.node);
      frames.pop_back();
      continue;
    }
    const std::size_t k = frame.node - n;
    Joins::Join& join = joins.joins[k];
    // The length of the order so far is the bound: begin before the first child, middle between
    // the two, end after the second.
    const auto at = static_cast<std::uint32_t>(joins.order.size());
    if (frame.stage == 0) {
      join.begin = at;
      join.length = length[k];
      frame.stage = 1;
      frames.push_back({children[k].first, 0});
    } else if (frame.stage == 1) {
      join.middle = at;
      frame.stage = 2;
      frames.push_back({children[k].second, 0});
    } else {
      join.end = at;
      frames.pop_back();
    }
  }
  return joins;
}

}  // namespace vek::network
