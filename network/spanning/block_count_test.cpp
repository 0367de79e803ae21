/*
 * Checks CountBlock against answers reached by other routes: closed formulas, a listing of every
 * candidate edge set, parallel links written out one by one, and CountCompleteBlock. Small
 * builders make the graphs, and each test passes them to CountBlock with a WorkerTeam. A work
 * limit of 0.0 forces the approximate path, whose logarithm and supports are then held against
 * exact values. The random graphs come from fixed seeds, so a failing round number names the same
 * graph on each run.
 */
#include "network/spanning/block_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <random>

#include "network/execution/worker_team.h"
#include "tests/support/param_names.h"

namespace vek::network {
namespace {

BlockGraph Complete(std::uint32_t n) {
  BlockGraph g;
  g.nodeCount = n;
  for (std::uint32_t x = 0; x < n; ++x) {
    for (std::uint32_t y = x + 1; y < n; ++y) {
      g.u.push_back(x);
      g.v.push_back(y);
    }
  }
  return g;
}

// Edges are kept as written, so a repeated or reversed pair stays a separate parallel link: {0,
// 1}, {1, 0}, {0, 1} gives three links.
BlockGraph Of(std::uint32_t n, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& edges) {
  BlockGraph g;
  g.nodeCount = n;
  for (const auto& [x, y] : edges) {
    g.u.push_back(x);
    g.v.push_back(y);
  }
  return g;
}

/// Trees by trying every set of nodeCount - 1 edges; per edge, the trees
/// holding it.
std::vector<std::uint64_t> TreesByListing(const BlockGraph& g, std::uint64_t& total) {
  const std::size_t m = g.u.size();
  std::vector<std::uint64_t> per(m, 0);
  total = 0;
  std::vector<std::size_t> chosen;
  // Picks edge indices in ascending order, so each set is tried once; 5 edges on 4 nodes give 10
  // sets of 3.
  std::function<void(std::size_t)> go = [&](std::size_t from) {
    if (chosen.size() + 1 == g.nodeCount) {
      // The union-find starts afresh for each set. nodeCount - 1 edges that close no cycle must
      // join all the nodes, so no separate test of connectedness is needed.
      std::vector<std::uint32_t> root(g.nodeCount);
      std::iota(root.begin(), root.end(), 0U);
      std::function<std::uint32_t(std::uint32_t)> find = [&](std::uint32_t x) {
        return root[x] == x ? x : root[x] = find(root[x]);
      };
      for (const std::size_t e : chosen) {
        const auto x = find(g.u[e]);
        const auto y = find(g.v[e]);
        // A cycle drops the set here, before total or per has been touched.
        if (x == y) return;
        root[x] = y;
      }
      ++total;
      for (const std::size_t e : chosen) ++per[e];
      return;
    }
    for (std::size_t e = from; e < m; ++e) {
      chosen.push_back(e);
      go(e + 1);
      chosen.pop_back();
    }
  };
  go(0);
  return per;
}

// Goes through GMP because values such as 60^58 are far beyond 64 bits.
std::string Power(unsigned long base, unsigned long exponent) {
  mpz_class x;
  mpz_ui_pow_ui(x.get_mpz_t(), base, exponent);
  return x.get_str();
}

// The expected count is a decimal string, so it can have any size.
struct KnownCase {
  std::string name;
  BlockGraph graph;
  std::string trees;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

class KnownBlockTest : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownBlockTest, CountAndLinkCountsAddUp) {
  WorkerTeam team(4);
  const BlockCount count = CountBlock(GetParam().graph, team);
  ASSERT_TRUE(count.exact);
  EXPECT_EQ(count.trees.get_str(), GetParam().trees);
  // Every tree holds nodeCount - 1 links.
  mpz_class sum = 0;
  for (const auto& t : count.linkTrees) sum += t;
  // For the triangle, each of 3 links lies in 2 of the 3 trees: 6 = 3 * (3 - 1).
  EXPECT_EQ(sum, count.trees * (GetParam().graph.nodeCount - 1));
  for (std::size_t e = 0; e < count.linkTrees.size(); ++e) {
    EXPECT_DOUBLE_EQ(count.support[e], mpq_class(count.linkTrees[e], count.trees).get_d());
  }
  // get_d needs a count within double's range: 130^128 is about 10^270 and fits, but a complete
  // graph on 200 nodes (about 10^455) would not.
  EXPECT_NEAR(count.log10Trees, std::log10(mpz_class(GetParam().trees).get_d()), 1e-9);
}

// The small counts can be checked by hand. The doubled triangle has 6 pairs of links, less the one
// pair that is parallel, so 5; a cycle of 7 loses any one link, so 7.
INSTANTIATE_TEST_SUITE_P(
    Graphs, KnownBlockTest,
    ::testing::Values(
        KnownCase{"Bundle", Of(2, {{0, 1}, {1, 0}, {0, 1}}), "3"},
        KnownCase{"Triangle", Complete(3), "3"},
        KnownCase{"TriangleOneDoubled", Of(3, {{0, 1}, {0, 1}, {1, 2}, {0, 2}}), "5"},
        KnownCase{"Cycle7", Of(7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0}}), "7"},
        KnownCase{"K33",
                  Of(6, {{0, 3}, {0, 4}, {0, 5}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}}),
                  "81"},
        // 60^58 and 130^128: several primes, shared out among the team.
        KnownCase{"K60", Complete(60), Power(60, 58)},
        KnownCase{"K130", Complete(130), Power(130, 128)}),
    vek::test::CaseName());

TEST(BlockCountTest, EqualsAListingOnRandomMultigraphs) {
  std::mt19937_64 random(21);
  WorkerTeam team(1);
  for (int round = 0; round < 40; ++round) {
    // Nodes and extra links grow together, from 2 nodes with 1 extra to 6 with 5, so the listing
    // tries at most 252 sets (5 of 10 links).
    const std::uint32_t n = 2 + static_cast<std::uint32_t>(round % 5);
    // A spanning path (connected), then random extra edges, some parallel.
    BlockGraph g;
    g.nodeCount = n;
    for (std::uint32_t x = 0; x + 1 < n; ++x) {
      g.u.push_back(x);
      g.v.push_back(x + 1);
    }
    const int extra = 1 + round % 5;
    for (int e = 0; e < extra; ++e) {
      const auto x = static_cast<std::uint32_t>(random() % n);
      auto y = static_cast<std::uint32_t>(random() % n);
      // Turns a self-loop into a link to the next node, which differs from x because n is at least
      // 2.
      if (x == y) y = (x + 1) % n;
      g.u.push_back(x);
      g.v.push_back(y);
    }
    std::uint64_t total = 0;
    const auto per = TreesByListing(g, total);
    const BlockCount count = CountBlock(g, team);
    EXPECT_EQ(count.trees, total) << "round " << round;
    for (std::size_t e = 0; e < per.size(); ++e)
      EXPECT_EQ(count.linkTrees[e], per[e]) << round << ":" << e;
  }
}

TEST(BlockCountTest, TooLargeForExactGivesLogarithmAndResistances) {
  WorkerTeam team(2);
  const BlockGraph k20 = Complete(20);
  EXPECT_TRUE(CountsExactly(k20));
  EXPECT_FALSE(CountsExactly(k20, 0.0));
  const BlockCount count = CountBlock(k20, team, 0.0);
  EXPECT_FALSE(count.exact);
  EXPECT_TRUE(count.linkTrees.empty());
  EXPECT_NEAR(count.log10Trees, 18 * std::log10(20.0), 1e-9);
  // By symmetry each link of the complete graph has support 2 / 20 = 0.1.
  for (const double s : count.support) EXPECT_NEAR(s, 0.1, 1e-12);
  // A cycle of 9 with one chord between opposite-ish nodes 0 and 4.
  const BlockGraph chorded =
      Of(9, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 0}, {0, 4}});
  // Unlike the complete graph, this one has uneven supports: of its 4 * 5 + 9 = 29 trees, 20 hold
  // the chord.
  const BlockCount exact = CountBlock(chorded, team);
  const BlockCount approximate = CountBlock(chorded, team, 0.0);
  EXPECT_NEAR(approximate.log10Trees, exact.log10Trees, 1e-9);
  for (std::size_t e = 0; e < exact.support.size(); ++e)
    EXPECT_NEAR(approximate.support[e], exact.support[e], 1e-12);
}

TEST(BlockCountTest, ALinkOfCopiesCountsAsItsCopiesSpelledOut) {
  std::mt19937_64 random(5);
  WorkerTeam team(1);
  for (int round = 0; round < 30; ++round) {
    const std::uint32_t n = 2 + static_cast<std::uint32_t>(round % 4);
    BlockGraph weighted;
    weighted.nodeCount = n;
    for (std::uint32_t x = 0; x + 1 < n; ++x) {
      weighted.u.push_back(x);
      weighted.v.push_back(x + 1);
    }
    for (int e = 0; e < 1 + round % 3; ++e) {
      const auto x = static_cast<std::uint32_t>(random() % n);
      // The offset from x runs from 1 to n - 1, so y never equals x: with n = 4, x = 3 and a
      // remainder of 2, y is 6 % 4 = 2.
      const auto y = (x + 1 + static_cast<std::uint32_t>(random() % (n - 1))) % n;
      weighted.u.push_back(x);
      weighted.v.push_back(y);
    }
    BlockGraph spelled;
    spelled.nodeCount = n;
    std::vector<std::size_t> firstCopy;
    for (std::size_t e = 0; e < weighted.u.size(); ++e) {
      weighted.copies.push_back(1 + random() % 3);
      // Taken before the copies are appended, so it indexes the first of them: copies of 2 and 3
      // start at 0 and 2.
      firstCopy.push_back(spelled.u.size());
      for (std::uint64_t c = 0; c < weighted.copies.back(); ++c) {
        spelled.u.push_back(weighted.u[e]);
        spelled.v.push_back(weighted.v[e]);
      }
    }
    for (const double work : {kExactWork, 0.0}) {
      const BlockCount byCopies = CountBlock(weighted, team, work);
      const BlockCount bySpelling = CountBlock(spelled, team, work);
      SCOPED_TRACE("round " + std::to_string(round) + (work == 0.0 ? ", approximate" : ""));
      EXPECT_EQ(byCopies.exact, bySpelling.exact);
      EXPECT_EQ(byCopies.trees, bySpelling.trees);
      EXPECT_NEAR(byCopies.log10Trees, bySpelling.log10Trees, 1e-9);
      for (std::size_t e = 0; e < weighted.u.size(); ++e) {
        // An approximate count leaves linkTrees empty, so it may be indexed only when exact.
        if (byCopies.exact) {
          // linkTrees counts the trees holding one given copy, so it equals the entry of a single
          // spelled-out link, not the sum over them.
          EXPECT_EQ(byCopies.linkTrees[e], bySpelling.linkTrees[firstCopy[e]]);
        }
        EXPECT_NEAR(byCopies.support[e], bySpelling.support[firstCopy[e]], 1e-12) << e;
      }
    }
  }
}

TEST(BlockCountTest, CompleteBlocksByCayleysFormula) {
  WorkerTeam team(1);
  // Starts at 2, where the exponent in 2 n^(n - 3) is negative yet the count is still whole: 2 / 2
  // = 1.
  for (std::uint32_t n = 2; n <= 9; ++n) {
    const BlockCount cayley = CountCompleteBlock(n);
    const BlockCount counted = CountBlock(Complete(n), team);
    EXPECT_EQ(cayley.trees, counted.trees) << n;
    EXPECT_NEAR(cayley.log10Trees, counted.log10Trees, 1e-9) << n;
    ASSERT_EQ(cayley.linkTrees.size(), 1U);
    for (const mpz_class& trees : counted.linkTrees) EXPECT_EQ(cayley.linkTrees[0], trees) << n;
    EXPECT_DOUBLE_EQ(cayley.support[0], 2.0 / n);
  }
  // Too large to count exactly within the default work, so only the formula is checked here.
  EXPECT_EQ(CountCompleteBlock(1000).trees, mpz_class(Power(1000, 998)));
}

}  // namespace
}  // namespace vek::network
