// The mismatch distribution: Rogers and Harpending's expected curve in its
// limits, the least-squares fit recovering an expansion from its own
// curve, the raggedness of a hand-worked distribution, and the bootstrap's
// p-values the same on any thread count.
#include "statistics/mismatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace vek::statistics {
namespace {

TEST(MismatchTest, ExpectedCurveLimits) {
  // Without an expansion (tau 0, or theta1 = theta0) the curve is the
  // geometric theta^i / (theta+1)^(i+1); every curve sums to 1 over enough
  // classes.
  for (const double theta : {0.5, 3.0, 12.0}) {
    const std::vector<double> f = ExpectedMismatch(Demography::Constant(theta), 400);
    const std::vector<double> same = ExpectedMismatch({5.0, theta, theta}, 400);
    for (int i = 0; i < 30; ++i) {
      const double geometric = std::pow(theta, i) / std::pow(theta + 1, i + 1.0);
      EXPECT_NEAR(f[static_cast<std::size_t>(i)], geometric, 1e-15);
      EXPECT_NEAR(same[static_cast<std::size_t>(i)], geometric, 1e-14);
    }
    EXPECT_NEAR(std::accumulate(f.begin(), f.end(), 0.0), 1.0, 1e-12);
  }
  const std::vector<double> grown = ExpectedMismatch({7.0, 1.0, 50.0}, 2000);
  EXPECT_NEAR(std::accumulate(grown.begin(), grown.end(), 0.0), 1.0, 1e-9);
  // Theta0 = 0, theta1 infinite: Poisson(tau).
  const std::vector<double> poisson =
      ExpectedMismatch({3.0, 0.0, std::numeric_limits<double>::infinity()}, 10);
  EXPECT_NEAR(poisson[0], std::exp(-3.0), 1e-15);
  EXPECT_NEAR(poisson[4], std::exp(-3.0) * 81.0 / 24.0, 1e-15);
}

TEST(MismatchTest, FitRecoversAnExpansion) {
  struct Case {
    Demography d;
  };
  for (const Demography& d :
       {Demography{6.0, 1.0, 1000.0}, Demography{3.0, 0.5, 50.0}, Demography{10.0, 2.0, 300.0}}) {
    SCOPED_TRACE(d.tau);
    const std::vector<double> f = ExpectedMismatch(d, 40);
    const ExpansionFit fit = FitExpansion(f);
    EXPECT_LT(fit.ssd, 1e-8);
    EXPECT_NEAR(fit.expansion.tau, d.tau, 0.05 * d.tau);
    EXPECT_NEAR(fit.expansion.theta0, d.theta0, 0.1 * d.theta0 + 0.05);
  }
}

TEST(MismatchTest, Raggedness) {
  // f = 0.5, 0.3, 0.2 (and 0 after): 0.2^2 + 0.1^2 + 0.2^2 = 0.09; a single
  // class at 1 ends with a step of 1.
  EXPECT_NEAR(Raggedness({0.5, 0.3, 0.2}), 0.09, 1e-15);
  EXPECT_NEAR(Raggedness({1.0}), 1.0, 1e-15);
  EXPECT_EQ(Frequencies({0.0, 0.0}), std::vector<double>{});
  EXPECT_EQ(Frequencies({1.0, 3.0}), (std::vector<double>{0.25, 0.75}));
}

TEST(MismatchTest, BootstrapOnAnyThreadCount) {
  const std::vector<double> counts{20, 45, 60, 70, 50, 30, 12, 5, 1};
  network::WorkerTeam one(1);
  network::WorkerTeam three(3);
  const MismatchFigures a = AnalyseMismatch(counts, 30, {100, 5}, one);
  const MismatchFigures b = AnalyseMismatch(counts, 30, {100, 5}, three);
  ASSERT_TRUE(a.ssdPValue.value && a.raggednessPValue.value);
  EXPECT_EQ(a.ssdPValue.value, b.ssdPValue.value);
  EXPECT_EQ(a.raggednessPValue.value, b.raggednessPValue.value);
  EXPECT_EQ(a.pairs, 293U);
  EXPECT_GT(*a.ssdPValue.value, 0.05);  // a smooth, unimodal distribution fits
  // Mean and variance of the observed classes.
  double mean = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) mean += static_cast<double>(i) * counts[i];
  EXPECT_NEAR(*a.mean, mean / 293.0, 1e-12);
}

}  // namespace
}  // namespace vek::statistics
