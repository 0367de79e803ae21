/*
 * Checks EstimateBlock against two kinds of reference: CountBlock's exact result on random and
 * regular graphs, and the formulas in graph_families for graphs whose counts and supports are
 * known. By default these graphs, of at most 1,600 nodes, stay under kDenseRemainder, so their
 * counts come from elimination. Passing a denseRemainder of 0 turns the same graphs over to the
 * Lanczos quadrature, which would otherwise run only on far larger blocks. The graphs and the
 * estimator's random vectors come from fixed seeds, so a tolerance is met or missed alike at every
 * run.
 */
#include "network/spanning/block_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "network/execution/worker_team.h"
#include "network/spanning/block_count.h"
#include "network/spanning/graph_families.h"
#include "tests/support/param_names.h"

namespace vek::network {
namespace {

struct EstimateCase {
  std::string name;
  BlockGraph graph;
};

// GoogleTest finds this by argument-dependent lookup and prints the name on failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

// Nodes are numbered row by row, and each node links only to its right and lower neighbours, so
// that every link appears once: 2 * side * (side - 1) links, 480 for side 16.
BlockGraph Grid(std::uint32_t side) {
  BlockGraph g;
  g.nodeCount = side * side;
  for (std::uint32_t r = 0; r < side; ++r) {
    for (std::uint32_t c = 0; c < side; ++c) {
      const std::uint32_t x = r * side + c;
      if (c + 1 < side) {
        g.u.push_back(x);
        g.v.push_back(x + 1);
      }
      if (r + 1 < side) {
        g.u.push_back(x);
        g.v.push_back(x + side);
      }
    }
  }
  return g;
}

/// A random tree with `extra` random links more, some of several copies.
BlockGraph Sparse(std::uint32_t n, std::uint32_t extra, std::uint64_t seed, bool copies) {
  // The standard fixes the output of mt19937_64 but not that of its distributions, hence the plain
  // remainders below.
  std::mt19937_64 random(seed);
  BlockGraph g;
  g.nodeCount = n;
  // Each node links to one with a smaller number, which keeps the graph connected, as
  // EstimateBlock requires.
  for (std::uint32_t x = 1; x < n; ++x) {
    g.u.push_back(static_cast<std::uint32_t>(random() % x));
    g.v.push_back(x);
  }
  for (std::uint32_t e = 0; e < extra; ++e) {
    const auto x = static_cast<std::uint32_t>(random() % n);
    // The offset from x runs from 1 to n - 1, so y is never x and no link is a loop. With n = 5, x
    // = 3 and a remainder of 3, y is 7 % 5 = 2. A pair may be drawn again, which gives parallel
    // links.
    const auto y = (x + 1 + static_cast<std::uint32_t>(random() % (n - 1))) % n;
    g.u.push_back(x);
    g.v.push_back(y);
  }
  if (copies) {
    // One to four copies per link, drawn after all the ends, so that a seed gives the same links
    // with or without copies.
    for (std::size_t e = 0; e < g.u.size(); ++e) g.copies.push_back(1 + random() % 4);
  }
  return g;
}

// A cycle has n spanning trees, each leaving out one link, so every support is (n - 1) / n. Below
// n = 3 the ends would give parallel links or a loop.
BlockGraph Cycle(std::uint32_t n) {
  BlockGraph g;
  g.nodeCount = n;
  for (std::uint32_t x = 0; x < n; ++x) {
    g.u.push_back(x);
    g.v.push_back((x + 1) % n);
  }
  return g;
}

// The plain TESTs below use this name too without a clash, since the parameterised suite is
// registered with the prefix Graphs/.
class BlockEstimateTest : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(BlockEstimateTest, CloseToTheExactCount) {
  const BlockGraph& g = GetParam().graph;
  WorkerTeam team(4);
  const BlockCount exact = CountBlock(g, team);
  ASSERT_TRUE(exact.exact);
  const BlockEstimate estimate = EstimateBlock(g, team);
  // The fixed 0.05 matters where the count is small: Cycle300 has log10 300 = 2.48, of which 0.2 %
  // would be only 0.005.
  EXPECT_NEAR(estimate.log10Trees, exact.log10Trees, 0.002 * exact.log10Trees + 0.05);
  ASSERT_EQ(estimate.support.size(), exact.support.size());
  double error = 0.0;
  double sum = 0.0;
  for (std::size_t e = 0; e < exact.support.size(); ++e) {
    error += std::fabs(estimate.support[e] - exact.support[e]);
    // A support is that of one copy, so a link counts once per copy in the sum that should reach n
    // - 1.
    sum += estimate.support[e] * static_cast<double>(g.CopiesOf(e));
  }
  EXPECT_LT(error / static_cast<double>(exact.support.size()), 0.05);
  // Scaled to n - 1, but for supports cut at 1.
  EXPECT_NEAR(sum, g.nodeCount - 1.0, 0.01 * g.nodeCount);
}

TEST(BlockEstimateTest, QuadratureWithinOnePercentOnWellLinkedBlocks) {
  WorkerTeam team(4);
  for (const BlockGraph& g : {Sparse(300, 900, 6, false), Sparse(400, 1200, 7, true), Grid(16)}) {
    const BlockCount exact = CountBlock(g, team);
    ASSERT_TRUE(exact.exact);
    // With no dense rest allowed, the count has to come from the quadrature. The tolerance is
    // relative to the logarithm, as is the accuracy stated in the header.
    const BlockEstimate estimate = EstimateBlock(g, team, 0);
    EXPECT_NEAR(estimate.log10Trees, exact.log10Trees, 0.01 * exact.log10Trees) << g.nodeCount;
  }
}

// The cases range from a cycle, which elimination reduces with hardly any new links, to Dense60,
// with 959 links on 60 nodes.
INSTANTIATE_TEST_SUITE_P(
    Graphs, BlockEstimateTest,
    ::testing::Values(EstimateCase{"Grid16", Grid(16)}, EstimateCase{"Cycle300", Cycle(300)},
                      EstimateCase{"Sparse300", Sparse(300, 400, 1, false)},
                      EstimateCase{"Sparse400WithCopies", Sparse(400, 500, 2, true)},
                      EstimateCase{"Dense60", Sparse(60, 900, 3, false)}),
    vek::test::CaseName());

struct KnownCase {
  std::string name;
  KnownGraph known;
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

class KnownGraphEstimateTest : public ::testing::TestWithParam<KnownCase> {};

// Each support within a few percent, and its stated standard error honest:
// about 95 % of the links within two of them (a share far below says the
// errors are understated).
TEST_P(KnownGraphEstimateTest, SupportsWithinTheirStatedErrors) {
  const KnownGraph& known = GetParam().known;
  WorkerTeam team(4);
  const BlockEstimate estimate = EstimateBlock(known.graph, team);
  ASSERT_EQ(estimate.support.size(), known.support.size());
  ASSERT_EQ(estimate.supportError.size(), known.support.size());
  std::vector<double> relative;
  std::size_t covered = 0;
  for (std::size_t e = 0; e < known.support.size(); ++e) {
    const double difference = std::fabs(estimate.support[e] - known.support[e]);
    relative.push_back(difference / known.support[e]);
    EXPECT_GT(estimate.supportError[e], 0.0);
    EXPECT_LT(estimate.supportError[e], 0.05 * known.support[e]) << e;
    if (difference <= 2.0 * estimate.supportError[e]) ++covered;
  }
  std::sort(relative.begin(), relative.end());
  // The 99th percentile by rank: K150 has 11,175 links, so this is entry 11,063 and 111 links may
  // lie beyond the bound.
  EXPECT_LE(relative[relative.size() * 99 / 100], 0.05);
  // The bound is 90 % rather than the expected 95 %, which leaves room for chance in the one fixed
  // set of projections.
  EXPECT_GE(static_cast<double>(covered), 0.9 * static_cast<double>(relative.size()));
  EXPECT_GE(estimate.projections, 128U);
}

// The count by Lanczos quadrature (no elimination): its interval holds the
// known count, and is narrow enough to say something.
TEST_P(KnownGraphEstimateTest, CountIntervalHoldsTheKnownCount) {
  const KnownGraph& known = GetParam().known;
  WorkerTeam team(4);
  const BlockEstimate estimate = EstimateBlock(known.graph, team, 0);
  // The upper bound on the width below keeps this from passing merely because the interval is
  // huge.
  EXPECT_LE(std::fabs(estimate.log10Trees - known.log10Trees), estimate.log10TreesError);
  EXPECT_GT(estimate.log10TreesError, 0.0);
  EXPECT_LT(estimate.log10TreesError, 0.02 * known.log10Trees);
  // By elimination: rounding alone.
  const BlockEstimate eliminated = EstimateBlock(known.graph, team);
  EXPECT_LE(std::fabs(eliminated.log10Trees - known.log10Trees), eliminated.log10TreesError);
  EXPECT_LT(eliminated.log10TreesError, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Families, KnownGraphEstimateTest,
                         ::testing::Values(KnownCase{"K150", CompleteGraph(150)},
                                           KnownCase{"Grid24", GridGraph(24)},
                                           KnownCase{"Grid40", GridGraph(40)},
                                           KnownCase{"Q9", Hypercube(9)},
                                           KnownCase{"Q10", Hypercube(10)}),
                         vek::test::CaseName());

TEST(BlockEstimateTest, FinerTargetsTakeMoreProjections) {
  const KnownGraph known = GridGraph(20);
  WorkerTeam team(4);
  const BlockEstimate usual = EstimateBlock(known.graph, team);
  const BlockEstimate finer =
      EstimateBlock(known.graph, team, kDenseRemainder, SupportPrecision::WithTarget(0.005));
  EXPECT_GT(finer.projections, usual.projections);
  double usualError = 0.0;
  double finerError = 0.0;
  for (std::size_t e = 0; e < known.support.size(); ++e) {
    usualError += std::fabs(usual.support[e] - known.support[e]) / known.support[e];
    finerError += std::fabs(finer.support[e] - known.support[e]) / known.support[e];
  }
  // Sampling error falls with the root of the number of projections; 0.7 asks for a clear gain
  // without relying on the exact ratio.
  EXPECT_LT(finerError, 0.7 * usualError);
}

TEST(BlockEstimateTest, TheSameForAnyNumberOfThreads) {
  const BlockGraph g = Sparse(500, 700, 4, true);
  WorkerTeam one(1);
  WorkerTeam four(4);
  const BlockEstimate x = EstimateBlock(g, one);
  const BlockEstimate y = EstimateBlock(g, four);
  // Equality is exact, not within a tolerance: adding the same terms in another order could
  // already change the last bits.
  EXPECT_EQ(x.log10Trees, y.log10Trees);
  EXPECT_EQ(x.support, y.support);
  EXPECT_EQ(x.supportError, y.supportError);
  EXPECT_EQ(x.projections, y.projections);
}

TEST(BlockEstimateTest, LargeBlocksAreEstimatedWithoutADenseMatrix) {
  // 20,000 nodes: a dense factorisation would need 3.2 GB.
  const BlockGraph g = Sparse(20000, 30000, 5, false);
  WorkerTeam team(4);
  const BlockCount count = CountBlock(g, team);
  EXPECT_FALSE(count.exact);
  EXPECT_TRUE(count.linkTrees.empty());
  // A count above 10^1000 does not fit a double, whose largest value is near 10^308, so only its
  // logarithm can be compared.
  EXPECT_GT(count.log10Trees, 1000.0);
  ASSERT_EQ(count.support.size(), g.u.size());
  for (const double s : count.support) {
    EXPECT_GE(s, 0.0);
    EXPECT_LE(s, 1.0);
  }
}

}  // namespace
}  // namespace vek::network
