#include "network/spanning/tree_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "network/spanning/minimal_network.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

using test::Analyze;
using test::BruteForceMinimalTrees;
using test::ComesBefore;
using test::DirectDistances;
using test::ListAll;
using test::RandomRows;
using test::Tree;

TEST(TreeListingTest, EqualsTryingEverySetOfPairs) {
  std::mt19937_64 random(1);
  int tied = 0;
  for (int round = 0; round < 150; ++round) {
    const std::size_t n = 2 + static_cast<std::size_t>(round % 6);
    const auto rows = RandomRows(random, n, 1 + round % 4, round % 3 == 0 ? "AC" : "ACG");
    const auto analysis = Analyze(rows);
    const auto expected = BruteForceMinimalTrees(DirectDistances(rows, MissingRule::kReference));
    ASSERT_EQ(ListAll(analysis.network), expected) << "round " << round;
    EXPECT_EQ(analysis.network.treeCount, expected.size());
    if (expected.size() > 1) ++tied;
  }
  EXPECT_GT(tied, 50);  // the inputs do tie
}

/// Over every listed tree: each is a spanning tree of minimal sum with its
/// edges in ascending pair number, each comes after the one before, their
/// number is the count, and each link is in as many as the count says.
void CheckAgainstListing(const std::vector<std::string>& rows, MissingRule rule) {
  const auto analysis = Analyze(rows, rule);
  const MinimalNetwork& network = analysis.network;
  const auto d = DirectDistances(rows, rule);
  const auto trees = ListAll(network);
  ASSERT_TRUE(network.exact);
  ASSERT_EQ(network.treeCount, trees.size());
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint64_t> holding;
  for (std::size_t t = 0; t < trees.size(); ++t) {
    const Tree& tree = trees[t];
    ASSERT_EQ(tree.size(), rows.size() - 1);
    std::vector<std::uint32_t> root(rows.size());
    std::iota(root.begin(), root.end(), 0U);
    auto find = [&](std::uint32_t x) {
      while (root[x] != x) x = root[x];
      return x;
    };
    std::uint64_t sum = 0;
    for (std::size_t e = 0; e < tree.size(); ++e) {
      ASSERT_GT(tree[e].k, tree[e].j);
      if (e > 0) {
        ASSERT_LT(test::PairNumberOf(tree[e - 1]), test::PairNumberOf(tree[e]));
      }
      const auto x = find(tree[e].k - 1);
      const auto y = find(tree[e].j - 1);
      ASSERT_NE(x, y) << "a cycle in tree " << t;
      root[x] = y;
      sum += d[tree[e].k - 1][tree[e].j - 1];
      ++holding[{tree[e].j, tree[e].k}];
    }
    ASSERT_EQ(sum, network.minimalSum);
    if (t > 0) {
      ASSERT_TRUE(ComesBefore(trees[t - 1], tree)) << "order at tree " << t;
    }
  }
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const NetworkLink& link = network.links[i];
    const std::uint64_t listed = holding[{link.a, link.b}];
    EXPECT_EQ(*network.LinkTrees(i), listed) << link.a << "-" << link.b;
    EXPECT_DOUBLE_EQ(link.support, static_cast<double>(listed) / static_cast<double>(trees.size()));
    EXPECT_EQ(network.InEveryTree(i), listed == trees.size());
  }
  // Every pair that some tree holds is a link.
  EXPECT_EQ(holding.size(), network.links.size());
}

TEST(TreeListingTest, CountsAndSupportsEqualAFullListing) {
  std::mt19937_64 random(2);
  int rounds = 0;
  for (int attempt = 0; rounds < 60 && attempt < 400; ++attempt) {
    const std::size_t n = 8 + static_cast<std::size_t>(attempt % 33);
    const bool evolved = attempt % 2 == 0;
    const auto rows = evolved ? test::EvolvedRows(random, n, 12, 0.8)
                              : RandomRows(random, n, 3 + attempt % 4, "ACG");
    const auto rule = attempt % 3 == 0 ? MissingRule::kPairwise : MissingRule::kReference;
    const auto analysis = Analyze(rows, rule);
    if (analysis.network.treeCount > 100000 || analysis.network.treeCount < 2) continue;
    ++rounds;
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    CheckAgainstListing(rows, rule);
  }
  EXPECT_EQ(rounds, 60);
}

TEST(TreeListingTest, FirstTreesAndStoppingEarly) {
  // Four sequences, each one change of its own from the others: 16 trees.
  const auto analysis = Analyze({"ACAA", "CAAA", "AAAC", "AACA"});
  ASSERT_EQ(analysis.network.treeCount, 16);
  const auto all = ListAll(analysis.network);
  ASSERT_EQ(all.size(), 16U);
  EXPECT_EQ(ListAll(analysis.network, 5), std::vector<Tree>(all.begin(), all.begin() + 5));
  int seen = 0;
  EXPECT_EQ(
      ListMinimalTrees(analysis.network, 0, [&](std::span<const TreeEdge>) { return ++seen < 3; }),
      3U);
  // Pair numbers {1, 2, 4} first ({1, 2, 3} is a cycle), {4, 5, 6} last.
  EXPECT_EQ(all.front(), (Tree{{2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(all.back(), (Tree{{4, 1}, {4, 2}, {4, 3}}));
}

TEST(TreeListingTest, IdenticalSequencesAreJoinedByLengthZero) {
  const auto analysis = Analyze({"ACGT", "ACGT", "ACGA", "ACGT"});
  const MinimalNetwork& network = analysis.network;
  EXPECT_EQ(network.minimalSum, 1U);
  // 1, 2 and 4 in any of 3 trees, 3 joined to any of them: 9.
  EXPECT_EQ(network.treeCount, 9);
  EXPECT_EQ(analysis.identical, (std::vector<std::vector<std::uint32_t>>{{1, 2, 4}}));
  EXPECT_EQ(ListAll(network).size(), 9U);
}

}  // namespace
}  // namespace vek::network
