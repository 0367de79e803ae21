/*
 * Checks the closed-form tree counts and link supports of small complete, grid and hypercube
 * graphs against what CountBlock finds for the very same graph, each graph being a test of its
 * own.
 */
#include "network/spanning/graph_families.h"

#include <gtest/gtest.h>

#include <string>

#include "network/execution/worker_team.h"
#include "tests/support/param_names.h"

namespace vek::network {
namespace {

struct FamilyCase {
  std::string name;
  KnownGraph known;
};

// GoogleTest finds this by argument-dependent lookup; a failing case then shows its name, not the
// struct's bytes.
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

class GraphFamiliesTest : public ::testing::TestWithParam<FamilyCase> {};

// The closed forms against the exact count of the matrix-tree theorem.
TEST_P(GraphFamiliesTest, ClosedFormsAreTheExactCounts) {
  const KnownGraph& known = GetParam().known;
  WorkerTeam team(2);
  const BlockCount exact = CountBlock(known.graph, team);
  ASSERT_TRUE(exact.exact);
  // The tolerance is relative: K7 has 7^5 = 16807 trees, a log10 of about 4.23, so about 4.2e-9 is
  // allowed.
  EXPECT_NEAR(known.log10Trees, exact.log10Trees, 1e-9 * exact.log10Trees);
  ASSERT_EQ(known.support.size(), exact.support.size());
  for (std::size_t e = 0; e < known.support.size(); ++e)
    EXPECT_NEAR(known.support[e], exact.support[e], 1e-12) << e;
}

INSTANTIATE_TEST_SUITE_P(Families, GraphFamiliesTest,
                         ::testing::Values(FamilyCase{"K7", CompleteGraph(7)},
                                           FamilyCase{"Grid5", GridGraph(5)},
                                           FamilyCase{"Grid8", GridGraph(8)},
                                           FamilyCase{"Q4", Hypercube(4)},
                                           FamilyCase{"Q6", Hypercube(6)}),
                         vek::test::CaseName());

}  // namespace
}  // namespace vek::network
