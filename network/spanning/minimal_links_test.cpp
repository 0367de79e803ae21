/*
 * Checks the links and tree sums that FindMinimalLinks gives, from a distance table and from
 * encoded sequences, against slow references worked out on a plain distance matrix. Seeded random
 * rows go through both routes, and the link lists must agree in order as well as content. Later
 * tests use the pairwise missing rule, then inputs where some pairs have no distance. The input of
 * thousands of sequences is too large for the references, so there the two routes are compared
 * with each other.
 */
#include "network/spanning/minimal_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "network/distances/comparable_pairs.h"
#include "network/distances/distance_table.h"
#include "network/distances/encoded_sequences.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

using test::DirectDistances;
using test::EvolvedRows;
using test::RandomRows;
using test::Square;

/// The links by their definition: a pair whose distance equals the least,
/// over all paths between its ends, of the path's largest distance.
std::vector<CandidateLink> LinksByDefinition(const Square& d) {
  const std::size_t n = d.size();
  Square minimax = d;
  // Floyd-Warshall with the maximum in place of the sum. After step k, minimax[i][j] covers the
  // paths whose inner nodes are at most k, so k has to be the outermost loop.
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        minimax[i][j] = std::min(minimax[i][j], std::max(minimax[i][k], minimax[k][j]));
      }
    }
  }
  std::vector<CandidateLink> links;
  for (std::uint32_t a = 0; a < n; ++a) {
    for (std::uint32_t b = a + 1; b < n; ++b) {
      // The minimax value starts at the distance itself and can only fall, so equality means that
      // no detour has a smaller largest step. With d(0,1) = 2 and d(1,2) = 3, the pair (0,2) is a
      // link at distance 3 but not at 4.
      if (d[a][b] == minimax[a][b]) links.push_back(CandidateLink{a, b, d[a][b]});
    }
  }
  // The order must be that of MinimalLinks::links, because the tests compare whole vectors. At
  // equal distance (1,2), pair number 3, comes before (0,3), pair number 4.
  std::sort(links.begin(), links.end(), [](const CandidateLink& x, const CandidateLink& y) {
    return x.distance != y.distance ? x.distance < y.distance : PairNumberOf(x) < PairNumberOf(y);
  });
  return links;
}

// The length of one minimal tree by Kruskal's method. Ties are taken in index order, which cannot
// change the sum, since all minimal trees have the same length.
std::uint64_t KruskalSum(const Square& d) {
  const std::size_t n = d.size();
  std::vector<std::pair<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>> pairs;
  for (std::uint32_t a = 0; a < n; ++a) {
    for (std::uint32_t b = a + 1; b < n; ++b) pairs.push_back({d[a][b], {a, b}});
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::uint32_t> root(n);
  std::iota(root.begin(), root.end(), 0U);
  auto find = [&](std::uint32_t x) {
    while (root[x] != x) x = root[x];
    return x;
  };
  std::uint64_t sum = 0;
  for (const auto& [length, ends] : pairs) {
    const auto x = find(ends.first);
    const auto y = find(ends.second);
    // Ends with the same root are already connected, so the pair would close a cycle and adds
    // nothing.
    if (x != y) {
      root[x] = y;
      sum += length;
    }
  }
  return sum;
}

struct Found {
  MinimalLinks table;
  MinimalLinks onTheFly;
};

// Runs both overloads on the same encoding. The encoding options stay at their defaults, and the
// caller compares the results with distances under the reference rule.
Found FindBothWays(const std::vector<std::string>& rows, int threads) {
  WorkerTeam team(threads);
  QuietProgress quiet;
  const EncodedSequences encoded(rows, EncodeOptions{}, team);
  const DistanceTable table = ComputeDistanceTable(encoded, team, quiet);
  return {FindMinimalLinks(table, team, quiet), FindMinimalLinks(encoded, team, quiet)};
}

TEST(MinimalLinksTest, EqualTheDefinitionOnTieHeavyInputs) {
  std::mt19937_64 random(5);
  for (int round = 0; round < 60; ++round) {
    // Sizes run from 2 to 31. Even rounds use very short rows of two letters, which forces ties
    // and copies: round 10 has 12 rows of length 2, of which at most four can differ.
    const std::size_t n = 2 + static_cast<std::size_t>(round % 30);
    const auto rows = round % 2 == 0 ? RandomRows(random, n, 2 + round % 5, "AC")
                                     : EvolvedRows(random, n, 40, 1.0);
    const Square d = DirectDistances(rows, MissingRule::kReference);
    const Found found = FindBothWays(rows, 1 + round % 3);
    const auto expected = LinksByDefinition(d);
    EXPECT_EQ(found.table.links, expected) << "round " << round;
    EXPECT_EQ(found.onTheFly.links, expected) << "round " << round;
    EXPECT_EQ(found.table.minimalSum, KruskalSum(d));
    EXPECT_EQ(found.onTheFly.minimalSum, KruskalSum(d));
  }
}

TEST(MinimalLinksTest, ManySequencesSharedOutAmongThreads) {
  // Enough sequences for Prim's steps to be shared out among the team.
  std::mt19937_64 random(11);
  const auto rows = EvolvedRows(random, 4600, 120, 1.5);
  const Found many = FindBothWays(rows, 4);
  // The definition takes n cubed steps, about 10^11 for 4600 sequences, so agreement between the
  // two routes stands in for it here.
  EXPECT_EQ(many.onTheFly.links, many.table.links);
  EXPECT_EQ(many.onTheFly.minimalSum, many.table.minimalSum);
  // Every sequence is joined: at least n - 1 links.
  EXPECT_GE(many.table.links.size(), rows.size() - 1);
}

TEST(MinimalLinksTest, TwoSequencesAndIdenticalOnes) {
  const Found two = FindBothWays({"ACGT", "ACCA"}, 1);
  ASSERT_EQ(two.table.links.size(), 1U);
  // The rows differ in their last two columns, hence distance 2.
  EXPECT_EQ(two.table.links[0], (CandidateLink{0, 1, 2}));
  EXPECT_EQ(two.table.minimalSum, 2U);
  // Three identical sequences: every pair is a link of length 0.
  const Found same = FindBothWays({"ACGT", "ACGT", "ACGT", "TTTT"}, 2);
  // TTTT shares only its last column with ACGT, so it lies at distance 3 from each copy, and any
  // of those three pairs can join it to the tree.
  EXPECT_EQ(same.onTheFly.links,
            (std::vector<CandidateLink>{
                {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {0, 3, 3}, {1, 3, 3}, {2, 3, 3}}));
  // A tree takes two of the links of length 0 and one of length 3.
  EXPECT_EQ(same.onTheFly.minimalSum, 3U);
}

/// Rows with many positions without a base ('N', '-', '?').
std::vector<std::string> SparseRows(std::mt19937_64& random, std::size_t n, std::size_t length,
                                    int missingPercent) {
  std::vector<std::string> rows = EvolvedRows(random, n, length, 2.0);
  for (std::string& row : rows) {
    for (char& c : row) {
      // The second draw happens only for a replaced position, and its index of 0 to 2 stays within
      // the three symbols.
      if (static_cast<int>(random() % 100) < missingPercent) c = "N-?"[random() % 3];
    }
  }
  return rows;
}

TEST(MinimalLinksTest, PairwiseDistancesOnTheFlyEqualTheTable) {
  // Under the pairwise rule an N is at distance 0 from an A and from a C:
  // no triangle inequality bounds a distance there.
  std::mt19937_64 random(29);
  for (int round = 0; round < 40; ++round) {
    const std::size_t n = 3 + static_cast<std::size_t>(round % 25);
    const auto rows = SparseRows(random, n, 30, 40);
    WorkerTeam team(1 + round % 3);
    QuietProgress quiet;
    EncodeOptions options;
    // Take one-column rows A, N and C. With A as the pivot, the triangle inequality would put N
    // and C at least 1 apart, yet their distance is 0, so such a bound would drop a true link.
    options.rule = MissingRule::kPairwise;
    const EncodedSequences encoded(rows, options, team);
    const DistanceTable table = ComputeDistanceTable(encoded, team, quiet);
    const Square d = DirectDistances(rows, MissingRule::kPairwise);
    const auto expected = LinksByDefinition(d);
    EXPECT_EQ(FindMinimalLinks(table, team, quiet).links, expected) << "round " << round;
    EXPECT_EQ(FindMinimalLinks(encoded, team, quiet).links, expected) << "round " << round;
  }
}

TEST(MinimalLinksTest, PairsWithoutASharedBaseAreNeverLinks) {
  std::mt19937_64 random(31);
  int rounds = 0;
  // Only accepted inputs count towards the 60; the cap of 2000 attempts ends the loop if too few
  // qualify.
  for (int round = 0; rounds < 60 && round < 2000; ++round) {
    const std::size_t n = 3 + static_cast<std::size_t>(round % 20);
    const auto rows = SparseRows(random, n, 6 + round % 5, 75);
    WorkerTeam team(1 + round % 3);
    const ComparablePairs pairs(rows, team);
    // The overloads with pairs require the comparable pairs to join every sequence, so other
    // inputs are skipped. Inputs without an uncomparable pair are skipped too, as they would not
    // exercise the exclusion.
    if (!pairs.empty().empty() || pairs.unjoined() < n || pairs.uncomparable() == 0) continue;
    ++rounds;
    QuietProgress quiet;
    EncodeOptions options;
    options.rule = MissingRule::kPairwise;
    const EncodedSequences encoded(rows, options, team);
    const DistanceTable table = ComputeDistanceTable(encoded, team, quiet);
    // Such a pair is farther than any distance: never on a minimal tree.
    Square d = DirectDistances(rows, MissingRule::kPairwise);
    for (std::uint32_t a = 0; a < n; ++a) {
      for (std::uint32_t b = 0; b < n; ++b) {
        // Rows have at most 10 columns, so 1000 exceeds every real distance. As comparable pairs
        // join all sequences, the minimax value of such a pair is at most 10 and never equals
        // 1000.
        if (a != b && !pairs.Comparable(a, b)) d[a][b] = 1000;
      }
    }
    const auto expected = LinksByDefinition(d);
    const MinimalLinks fromTable = FindMinimalLinks(table, pairs, team, quiet);
    const MinimalLinks onTheFly = FindMinimalLinks(encoded, pairs, team, quiet);
    EXPECT_EQ(fromTable.links, expected) << "round " << round;
    EXPECT_EQ(onTheFly.links, expected) << "round " << round;
    EXPECT_EQ(fromTable.minimalSum, KruskalSum(d));
    EXPECT_EQ(onTheFly.minimalSum, KruskalSum(d));
    for (const CandidateLink& link : fromTable.links) {
      EXPECT_TRUE(pairs.Comparable(link.a, link.b)) << link.a << "-" << link.b;
    }
  }
  // Without this check the test could pass after trying few inputs or none.
  EXPECT_EQ(rounds, 60);
}

}  // namespace
}  // namespace vek::network
