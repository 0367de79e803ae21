/*
 * Reduces a network to a spanning forest, changing it in place. Links are ranked by the sequences
 * their ends stand for and taken greedily, skipping those that would close a loop. Inferred nodes
 * left with fewer than two links are then pruned, and the surviving nodes and links are renumbered
 * together.
 */
#include "network/inferred/loop_resolution.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "network/spanning/disjoint_sets.h"

namespace vek::network {

void ResolveLoops(InferredNetwork& network, std::span<const std::uint64_t> sequences) {
  const std::size_t count = network.nodes.size();
  const auto standsFor = [&](std::uint32_t node) -> std::uint64_t {
    // Nodes past the end of `sequences` fall back to their member count, which is 0 for an
    // inferred node.
    return node < sequences.size() ? sequences[node] : network.nodes[node].members.size();
  };
  // Degrees are those before any link is dropped, so the ranking does not shift as loops are
  // broken.
  std::vector<std::size_t> degree(count, 0);
  for (const InferredLink& link : network.links) ++degree[link.a], ++degree[link.b];
  const auto likelihood = [&](const InferredLink& link) {
    const std::uint64_t together = standsFor(link.a) + standsFor(link.b);
    const int interior = (degree[link.a] >= 3 ? 1 : 0) + (degree[link.b] >= 3 ? 1 : 0);
    return std::pair{together, interior};
  };
  std::vector<std::size_t> order(network.links.size());
  std::iota(order.begin(), order.end(), 0);
  // Stable, so equally likely links keep their (a, b) order and the result is repeatable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return likelihood(network.links[x]) > likelihood(network.links[y]);
  });
  DisjointSets parts(count);
  std::vector<bool> kept(network.links.size(), false);
  std::size_t broken = 0;
  for (const std::size_t k : order) {
    if (parts.Join(network.links[k].a, network.links[k].b)) {
      kept[k] = true;
    } else {
      // Both ends are already connected, so this link closes a loop: in a square, three links join
      // and the fourth is broken.
      ++broken;
    }
  }
  // Collected in the original order, not by rank, so the links stay ascending.
  std::vector<InferredLink> links;
  for (std::size_t k = 0; k < network.links.size(); ++k) {
    if (kept[k]) links.push_back(network.links[k]);
  }

  // Intermediates left as tips lie between nothing: they go, until none is left.
  std::vector<std::vector<std::uint32_t>> around(count);
  for (const InferredLink& link : links) {
    around[link.a].push_back(link.b);
    around[link.b].push_back(link.a);
  }
  std::vector<bool> gone(count, false);
  std::vector<std::size_t> left(count);
  std::vector<std::uint32_t> tips;
  for (std::uint32_t k = 0; k < count; ++k) {
    left[k] = around[k].size();
    if (network.nodes[k].inferred() && left[k] < 2) tips.push_back(k);
  }
  while (!tips.empty()) {
    const std::uint32_t tip = tips.back();
    tips.pop_back();
    // A node can be queued twice, as its count falls to 1 and then to 0.
    if (gone[tip]) continue;
    gone[tip] = true;
    for (const std::uint32_t other : around[tip]) {
      if (!gone[other] && --left[other] < 2 && network.nodes[other].inferred()) {
        tips.push_back(other);
      }
    }
  }

  std::vector<std::uint32_t> renumbered(count, 0);
  std::vector<InferredNode> nodes;
  std::size_t intermediates = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (gone[k]) continue;
    renumbered[k] = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(std::move(network.nodes[k]));
    // Asks the moved node, since the emptied source would look inferred.
    if (nodes.back().inferred())
      nodes.back().label = "intermediate " + std::to_string(++intermediates);
  }
  network.links.clear();
  for (const InferredLink& link : links) {
    if (gone[link.a] || gone[link.b]) continue;
    network.links.push_back(InferredLink{renumbered[link.a], renumbered[link.b], link.length});
  }
  network.nodes = std::move(nodes);
  network.loopsResolved = broken;
  network.loops = 0;
}

}  // namespace vek::network
