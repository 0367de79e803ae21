// The distribution functions: the incomplete beta against its closed forms
// and against a numerical integral of the density, the normal against
// published quantiles.
#include "statistics/distributions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vek::statistics {
namespace {

/// The integral of `f` over [from, to] by Simpson's rule.
template <typename F>
double Simpson(const F& f, double from, double to) {
  const int steps = 200000;
  const double h = (to - from) / steps;
  double sum = f(from) + f(to);
  for (int i = 1; i < steps; ++i) sum += f(from + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

/// I_x(a, b) by integrating the density, over B(a, b) from the gamma
/// function; for a < 2 in u = t^a, where t^(a-1) dt becomes du / a and the
/// integrand is smooth at 0.
double IntegratedBeta(double x, double a, double b) {
  const double beta = std::exp(std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b));
  if (a < 2) {
    const auto f = [&](double u) { return std::pow(1.0 - std::pow(u, 1.0 / a), b - 1.0); };
    return Simpson(f, 0.0, std::pow(x, a)) / a / beta;
  }
  const auto f = [&](double t) { return std::pow(t, a - 1.0) * std::pow(1.0 - t, b - 1.0); };
  return Simpson(f, 0.0, x) / beta;
}

TEST(RegularizedBetaTest, ClosedForms) {
  for (const double x : {0.0, 0.01, 0.2, 0.5, 0.77, 0.999, 1.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(RegularizedBeta(x, 1.0, 3.5), 1.0 - std::pow(1.0 - x, 3.5), 1e-13);
    EXPECT_NEAR(RegularizedBeta(x, 2.5, 1.0), std::pow(x, 2.5), 1e-13);
    EXPECT_NEAR(RegularizedBeta(x, 2.0, 2.0), 3 * x * x - 2 * x * x * x, 1e-13);
    // The symmetry I_x(a, b) = 1 - I_(1-x)(b, a).
    EXPECT_NEAR(RegularizedBeta(x, 3.3, 7.1), 1.0 - RegularizedBeta(1.0 - x, 7.1, 3.3), 1e-13);
  }
}

TEST(RegularizedBetaTest, AgreesWithTheIntegratedDensity) {
  struct Case {
    double x, a, b;
  };
  for (const Case& c : {Case{0.3, 2.99, 2.27}, Case{0.05, 1.7, 9.4}, Case{0.93, 12.0, 3.1},
                        Case{0.5, 40.0, 38.0}, Case{0.01, 1.2, 1.3}}) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(RegularizedBeta(c.x, c.a, c.b), IntegratedBeta(c.x, c.a, c.b), 1e-9);
  }
}

TEST(NormalCdfTest, PublishedQuantiles) {
  EXPECT_DOUBLE_EQ(NormalCdf(0), 0.5);
  EXPECT_NEAR(NormalCdf(-1.959963984540054), 0.025, 1e-15);
  EXPECT_NEAR(NormalCdf(2.575829303548901), 0.995, 1e-15);
  EXPECT_NEAR(NormalCdf(-8.0), 6.220960574271785e-16, 1e-28);
  EXPECT_DOUBLE_EQ(TwoSided(0.025), 0.05);
  EXPECT_NEAR(TwoSided(0.975), 0.05, 1e-15);
  EXPECT_DOUBLE_EQ(TwoSided(0.5), 1.0);
}

}  // namespace
}  // namespace vek::statistics
