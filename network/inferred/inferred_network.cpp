/*
 * Tallies a network's observed nodes, link lengths and connected parts, and gives each method its
 * short name.
 */
#include "network/inferred/inferred_network.h"

#include <algorithm>

#include "network/spanning/disjoint_sets.h"

namespace vek::network {

std::size_t InferredNetwork::ObservedCount() const {
  return static_cast<std::size_t>(std::count_if(
      nodes.begin(), nodes.end(), [](const InferredNode& node) { return !node.inferred(); }));
}

std::uint64_t InferredNetwork::TotalLength() const {
  std::uint64_t total = 0;
  for (const InferredLink& link : links) total += link.length;
  return total;
}

std::size_t CountParts(const InferredNetwork& network) {
  DisjointSets parts(network.nodes.size());
  // Every node starts as its own part, and only a link between two separate parts lowers the
  // count: a square of four nodes gives 4 - 3 = 1.
  std::size_t count = network.nodes.size();
  for (const InferredLink& link : network.links) {
    if (parts.Join(link.a, link.b)) --count;
  }
  return count;
}

const char* MethodName(InferenceMethod method) {
  return method == InferenceMethod::kMedianJoining ? "mjn" : "tcs";
}

}  // namespace vek::network
