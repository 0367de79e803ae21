// The connection limit: the published check values, and each step's
// probability against a plain dense sum of the same integrals.

#include "network/inferred/parsimony_limit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek::network {
namespace {

TEST(ParsimonyLimitTest, MatchesThePublishedValues) {
  struct Case {
    std::size_t columns;
    double probability;
    std::uint32_t limit;
  };
  const Case cases[] = {
      {100, 0.95, 4},
      {300, 0.95, 7},
      {1000, 0.95, 13},
      {1606, 0.95, 17},
      // Too short for even one step at this probability: one step all the same.
      {10, 0.999, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns at " << c.probability);
    const std::uint32_t limit = ParsimonyLimit(c.columns, c.probability);
    EXPECT_EQ(limit, c.limit);
    if (limit > 1) {
      EXPECT_GE(ParsimonyProbability(limit, c.columns), c.probability);
    }
    EXPECT_LT(ParsimonyProbability(limit + 1, c.columns), c.probability);
  }
}

/// P_j by the midpoint rule on a million points, in logs.
double DenseStepProbability(std::uint32_t j, std::size_t columns) {
  const double m = static_cast<double>(columns - j);
  const auto log = [&](double q) {
    return (j - 1.0) * std::log(2 * q) + (2 * m + 1) * std::log1p(-q) + std::log1p(-q / 2) +
           (j - 1.0) * std::log(2 - 1.5 * q) + std::log(1 - 2 * q * (1 - q / 2));
  };
  const int points = 1000000;
  double peak = -HUGE_VAL;
  for (int i = 0; i < points; i += 1000) peak = std::max(peak, log((i + 0.5) / points));
  double mass = 0;
  double mean = 0;
  for (int i = 0; i < points; ++i) {
    const double q = (i + 0.5) / points;
    const double f = std::exp(log(q) - peak);
    mass += f;
    mean += q * f;
  }
  return 1 - mean / mass;
}

TEST(ParsimonyLimitTest, EachStepAgreesWithADenseSum) {
  for (const std::size_t columns : {20U, 300U, 5000U}) {
    for (const std::uint32_t j : {1U, 2U, 7U, 15U}) {
      SCOPED_TRACE(testing::Message() << j << " of " << columns);
      EXPECT_NEAR(StepProbability(j, columns), DenseStepProbability(j, columns), 1e-7);
    }
  }
}

TEST(ParsimonyLimitTest, OutsideTheColumns) {
  EXPECT_EQ(ParsimonyProbability(0, 100), 1.0);
  EXPECT_EQ(StepProbability(0, 100), 0.0);
  EXPECT_EQ(StepProbability(101, 100), 0.0);
  EXPECT_GT(StepProbability(100, 100), 0.0);
  EXPECT_EQ(ParsimonyLimit(0, 0.95), 1U);
}

}  // namespace
}  // namespace vek::network
