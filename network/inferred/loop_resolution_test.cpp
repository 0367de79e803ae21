// Breaking loops: frequency first, then topology, each part left a tree.

#include "network/inferred/loop_resolution.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vek::network {
namespace {

/// Nodes with these member counts (0: an intermediate) and links.
InferredNetwork Built(const std::vector<std::size_t>& members,
                      const std::vector<std::pair<std::uint32_t, std::uint32_t>>& links) {
  InferredNetwork network;
  network.method = InferenceMethod::kStatisticalParsimony;
  std::uint32_t next = 1;
  std::size_t intermediates = 0;
  for (std::size_t k = 0; k < members.size(); ++k) {
    InferredNode node;
    for (std::size_t m = 0; m < members[k]; ++m) node.members.push_back(next++);
    node.sequence = std::string(1, static_cast<char>('a' + k));
    if (members[k] == 0) node.label = "intermediate " + std::to_string(++intermediates);
    network.nodes.push_back(node);
  }
  for (const auto& [a, b] : links) network.links.push_back(InferredLink{a, b, 1});
  network.components = CountParts(network);
  network.loops = network.links.size() + network.components - network.nodes.size();
  return network;
}

std::set<std::pair<std::uint32_t, std::uint32_t>> LinksOf(const InferredNetwork& network) {
  std::set<std::pair<std::uint32_t, std::uint32_t>> links;
  for (const InferredLink& link : network.links) links.emplace(link.a, link.b);
  return links;
}

TEST(LoopResolutionTest, FrequencyThenTopologyThenOrder) {
  struct Case {
    const char* what;
    std::vector<std::size_t> members;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
    std::set<std::pair<std::uint32_t, std::uint32_t>> kept;
  };
  const Case cases[] = {
      // A square 0-1-3-2-0: node 3 joins the more frequent of 1 and 2.
      {"frequency", {5, 2, 1, 1}, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {{0, 1}, {0, 2}, {1, 3}}},
      {"frequency, the other way",
       {5, 1, 2, 1},
       {{0, 1}, {0, 2}, {1, 3}, {2, 3}},
       {{0, 1}, {0, 2}, {2, 3}}},
      // Equal counts: of the loop 0-1-3-2, the links to the interior node 1
      // (a tip, 4, hangs on it) stay; of the two without, the later goes.
      {"topology",
       {1, 1, 1, 1, 1},
       {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {1, 4}},
       {{0, 1}, {0, 2}, {1, 3}, {1, 4}}},
      {"topology, the other way",
       {1, 1, 1, 1, 1},
       {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {2, 4}},
       {{0, 1}, {0, 2}, {2, 3}, {2, 4}}},
      // Nothing to tell them apart: the later link goes.
      {"order", {1, 1, 1}, {{0, 1}, {0, 2}, {1, 2}}, {{0, 1}, {0, 2}}},
      {"a tree stays as it is", {1, 1, 1}, {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InferredNetwork network = Built(c.members, c.links);
    const std::size_t loops = network.loops;
    ResolveLoops(network);
    EXPECT_EQ(LinksOf(network), c.kept);
    EXPECT_EQ(network.loopsResolved, loops);
    EXPECT_EQ(network.loops, 0U);
    EXPECT_EQ(network.nodes.size(), c.members.size());
  }
}

TEST(LoopResolutionTest, IntermediatesLeftAsTipsGoAndTheRestAreNumberedAnew) {
  // Two observed nodes joined by two paths: one through intermediates 2-3,
  // one through intermediate 4. The path with the more frequent ends stays;
  // the ends of the other are rarer (0 + 0 between 2 and 3).
  InferredNetwork network = Built({3, 2, 0, 0, 0}, {{0, 2}, {2, 3}, {1, 3}, {0, 4}, {1, 4}});
  network.links = {{0, 2, 1}, {0, 4, 1}, {1, 3, 1}, {1, 4, 1}, {2, 3, 1}};
  ResolveLoops(network);
  ASSERT_EQ(network.nodes.size(), 3U);
  EXPECT_EQ(network.nodes[2].sequence, "e");
  EXPECT_EQ(network.nodes[2].label, "intermediate 1");
  EXPECT_EQ(LinksOf(network), (std::set<std::pair<std::uint32_t, std::uint32_t>>{{0, 2}, {1, 2}}));
  EXPECT_EQ(network.loopsResolved, 1U);
}

}  // namespace
}  // namespace vek::network
