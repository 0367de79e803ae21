// The listing against the two programs' own search, tree for tree, on
// random tie-heavy inputs of up to twelve sequences.
#include <gtest/gtest.h>

#include <random>

#include "network/spanning/minimal_network.h"
#include "search/distance_matrix.h"
#include "search/tree_list.h"
#include "search/tree_search.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

using test::Tree;

// Feeds the distances to SearchMinimalTrees and copies each EdgeSet slot by slot, so both the
// order of the trees and the order of edges within a tree survive into the comparison.
std::vector<Tree> ProgramsList(const test::Square& d, std::int16_t& minimalSum) {
  const int n = static_cast<int>(d.size());
  DistanceMatrix matrix;
  std::uint32_t largest = 0;
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) {
      // The matrix counts sequences from 1 and `d` from 0; the cast relies on distances that fit
      // in 16 bits.
      matrix.At(a, b) = static_cast<std::int16_t>(
          d[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)]);
      largest =
          std::max(largest, d[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)]);
    }
  }
  // No spanning tree can exceed n - 1 edges of the largest distance, so the search gets a sum that
  // no tree exceeds: 5 sequences with a largest distance of 3 give 4 * 3 = 12.
  minimalSum = static_cast<std::int16_t>((n - 1) * static_cast<int>(largest));
  TreeList trees;
  SearchMinimalTrees(matrix, n, minimalSum, trees);
  std::vector<Tree> listed;
  for (const EdgeSet& edges : trees) {
    Tree tree;
    for (int slot = 1; slot < n; ++slot) {
      const Edge& e = edges[slot];
      tree.push_back(
          TreeEdge{static_cast<std::uint32_t>(e.first), static_cast<std::uint32_t>(e.second)});
    }
    listed.push_back(std::move(tree));
  }
  return listed;
}

TEST(ProgramEquivalenceTest, SameTreesInTheSameOrderUpToTwelveSequences) {
  std::mt19937_64 random(12);
  int compared = 0;
  std::uint64_t trees = 0;
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = 2 + static_cast<std::size_t>(round % 11);
    const std::string alphabet = round % 4 == 0 ? "AC" : round % 4 == 1 ? "ACG" : "ACGT-N";
    const auto rows = round % 5 == 4 ? test::EvolvedRows(random, n, 10, 1.0)
                                     : test::RandomRows(random, n, 2 + round % 6, alphabet);
    const auto analysis = test::Analyze(rows);
    // Decided from the network's own count, before the programs' search has to run on so many
    // trees.
    if (analysis.network.treeCount > 50000) continue;
    std::int16_t minimalSum = 0;
    const auto programs =
        ProgramsList(test::DirectDistances(rows, MissingRule::kReference), minimalSum);
    ASSERT_EQ(test::ListAll(analysis.network), programs) << "round " << round;
    EXPECT_EQ(analysis.network.minimalSum, static_cast<std::uint64_t>(minimalSum));
    EXPECT_EQ(analysis.network.treeCount, programs.size());
    ++compared;
    trees += programs.size();
  }
  // Keeps the skip above from hollowing out the test: at most 99 of the 400 rounds may be passed
  // over.
  EXPECT_GT(compared, 300);
  EXPECT_GT(trees, 10000U);
}

}  // namespace
}  // namespace vek::network
