/*
 * Checks the splitting of links into blocks, first on two small hand-made cases with known blocks
 * and group counts, then on random rows by properties alone. The random test takes its links from
 * FindMinimalLinks and tests that the blocks partition them, that node numbers stay in range and
 * that each block is biconnected, using a check independent of the depth-first search.
 */
#include "network/spanning/tie_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "network/distances/encoded_sequences.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

/// Each block as its links' indices and its node count, sorted.
std::vector<std::pair<std::vector<std::uint32_t>, std::uint32_t>> Shapes(const TieBlocks& tie) {
  // Sorted so that the expectations do not depend on the order in which the search finishes
  // blocks.
  std::vector<std::pair<std::vector<std::uint32_t>, std::uint32_t>> shapes;
  for (const auto& block : tie.blocks) shapes.emplace_back(block.links, block.nodeCount);
  std::sort(shapes.begin(), shapes.end());
  return shapes;
}

TEST(TieBlocksTest, CyclesBridgesAndParallelLinks) {
  // Distance 1: a triangle 1-2-3 and a bridge 3-4; distance 2: two links
  // from {1..4} to 5, parallel between the two components.
  const std::vector<CandidateLink> links = {{0, 1, 1}, {0, 2, 1}, {1, 2, 1},
                                            {2, 3, 1}, {3, 4, 2}, {0, 4, 2}};
  const TieBlocks tie = SortIntoBlocks(5, links);
  EXPECT_EQ(tie.groupCount, 2U);
  using Shape = std::vector<std::pair<std::vector<std::uint32_t>, std::uint32_t>>;
  EXPECT_EQ(Shapes(tie), (Shape{{{0, 1, 2}, 3}, {{3}, 2}, {{4, 5}, 2}}));
  // The parallel links join the same two nodes of their block.
  const LinkPlace& x = tie.places[4];
  const LinkPlace& y = tie.places[5];
  EXPECT_EQ(x.block, y.block);
  // Compared as unordered pairs, since which end is u and which is v does not matter here.
  EXPECT_EQ(std::minmax(x.u, x.v), std::minmax(y.u, y.v));
}

TEST(TieBlocksTest, GroupsOfOneClassAndBlocksSharingANode) {
  // Two triangles sharing sequence 3, and apart from them a pair 6-7, all at
  // distance 4.
  const std::vector<CandidateLink> links = {{0, 1, 4}, {0, 2, 4}, {1, 2, 4}, {2, 3, 4},
                                            {2, 4, 4}, {3, 4, 4}, {5, 6, 4}};
  const TieBlocks tie = SortIntoBlocks(7, links);
  // The triangles meet in index 2, so they are one group though two blocks; the pair is the second
  // group.
  EXPECT_EQ(tie.groupCount, 2U);
  using Shape = std::vector<std::pair<std::vector<std::uint32_t>, std::uint32_t>>;
  EXPECT_EQ(Shapes(tie), (Shape{{{0, 1, 2}, 3}, {{3, 4, 5}, 3}, {{6}, 2}}));
}

/// Whether the block stays connected with any one node taken away.
bool Biconnected(const TieBlock& block, const TieBlocks& tie) {
  // Taking one of two nodes away leaves a single node, which is connected.
  if (block.nodeCount <= 2) return true;
  for (std::uint32_t gone = 0; gone < block.nodeCount; ++gone) {
    std::vector<std::uint32_t> root(block.nodeCount);
    for (std::uint32_t x = 0; x < block.nodeCount; ++x) root[x] = x;
    std::function<std::uint32_t(std::uint32_t)> find = [&](std::uint32_t x) {
      return root[x] == x ? x : root[x] = find(root[x]);
    };
    for (const std::uint32_t l : block.links) {
      const LinkPlace& p = tie.places[l];
      // Joins the ends of the links that survive without `gone`; the nodes left must then share
      // one root.
      if (p.u != gone && p.v != gone) root[find(p.u)] = find(p.v);
    }
    std::set<std::uint32_t> pieces;
    for (std::uint32_t x = 0; x < block.nodeCount; ++x) {
      if (x != gone) pieces.insert(find(x));
    }
    if (pieces.size() != 1) return false;
  }
  return true;
}

TEST(TieBlocksTest, BlocksPartitionTheLinksAndAreBiconnected) {
  std::mt19937_64 random(8);
  for (int round = 0; round < 40; ++round) {
    const std::size_t n = 3 + static_cast<std::size_t>(round);
    const auto rows = test::RandomRows(random, n, 3 + round % 4, "ACG");
    WorkerTeam team(1);
    QuietProgress quiet;
    const EncodedSequences encoded(rows, EncodeOptions{}, team);
    const MinimalLinks found = FindMinimalLinks(encoded, team, quiet);
    const TieBlocks tie = SortIntoBlocks(n, found.links);
    std::vector<int> seen(found.links.size(), 0);
    std::size_t joins = 0;
    for (std::uint32_t b = 0; b < tie.blocks.size(); ++b) {
      const TieBlock& block = tie.blocks[b];
      // A spanning tree takes nodeCount - 1 links from each block.
      joins += block.nodeCount - 1;
      for (const std::uint32_t l : block.links) {
        ++seen[l];
        EXPECT_EQ(tie.places[l].block, b);
        EXPECT_EQ(found.links[l].distance, block.distance);
        EXPECT_LT(tie.places[l].u, block.nodeCount);
        EXPECT_LT(tie.places[l].v, block.nodeCount);
        EXPECT_NE(tie.places[l].u, tie.places[l].v);
      }
      EXPECT_TRUE(Biconnected(block, tie)) << "round " << round << " block " << b;
    }
    // Exactly one block per link: 0 would be a lost link, 2 a link in two blocks.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
    // The blocks' shares must add up to one whole spanning tree. In the first test above, a
    // triangle, a bridge and a parallel pair give 2 + 1 + 1 = 4 joins for 5 sequences.
    EXPECT_EQ(joins, n - 1);
  }
}

}  // namespace
}  // namespace vek::network
