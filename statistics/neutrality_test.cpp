// The neutrality tests: Tajima's beta distribution against its definition
// (mean 0, variance 1 over [Dmin, Dmax]) and its p-values against the
// integrated density; Fu's Fs against exact Stirling numbers of the first
// kind (GMP); R2 and D on hand-worked samples.
#include "statistics/neutrality.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "statistics/distributions.h"

namespace vek::statistics {
namespace {

/// Mean, variance and P(D' <= d) of Tajima's density by the midpoint rule.
struct Moments {
  double mean = 0, variance = 0, below = 0;
};
Moments Integrate(std::uint64_t n, double d) {
  const TajimaBounds b = TajimaBoundsFor(n, groups::TajimaTermsFor(n));
  const int steps = 400000;
  const double h = (b.dmax - b.dmin) / steps;
  double total = 0, first = 0, second = 0, below = 0;
  for (int i = 0; i < steps; ++i) {
    const double x = b.dmin + (i + 0.5) * h;
    const double f = std::pow(b.dmax - x, b.alpha - 1.0) * std::pow(x - b.dmin, b.beta - 1.0);
    total += f;
    first += f * x;
    second += f * x * x;
    if (x <= d) below += f;
  }
  Moments m;
  m.mean = first / total;
  m.variance = second / total - m.mean * m.mean;
  m.below = below / total;
  return m;
}

TEST(TajimaBetaTest, MeanZeroVarianceOneAndItsPValues) {
  // Sample sizes even and odd; D from near Dmin to near Dmax.
  for (const std::uint64_t n : {10U, 11U, 30U, 101U}) {
    const TajimaBounds b = TajimaBoundsFor(n, groups::TajimaTermsFor(n));
    ASSERT_GT(b.alpha, 1.0);
    ASSERT_GT(b.beta, 1.0);
    for (const double d : {b.dmin + 0.05, -1.5, -0.3, 0.0, 0.9, 2.0, b.dmax - 0.05}) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(d));
      const Moments m = Integrate(n, d);
      EXPECT_NEAR(m.mean, 0.0, 1e-6);
      EXPECT_NEAR(m.variance, 1.0, 1e-5);
      const TajimaPValues p = TajimaDPValues(d, n, groups::TajimaTermsFor(n));
      EXPECT_NEAR(p.beta, TwoSided(m.below), 2e-5);
      EXPECT_NEAR(p.normal, TwoSided(NormalCdf(d)), 1e-15);
    }
  }
  // Tajima's bounds for n = 10 (his eq. 33 and 34, n even).
  const groups::TajimaTerms t = groups::TajimaTermsFor(10);
  const TajimaBounds b = TajimaBoundsFor(10, t);
  EXPECT_NEAR(b.dmin, (0.2 - 1.0 / t.a1) / std::sqrt(t.e2), 1e-12);
  EXPECT_NEAR(b.dmax, (10.0 / 18.0 - 1.0 / t.a1) / std::sqrt(t.e2), 1e-12);
  EXPECT_NEAR(b.dmin, -2.181788, 1e-6);
  EXPECT_NEAR(b.dmax, 2.872406, 1e-6);
}

TEST(TajimaDTest, HandWorkedSample) {
  // Four sequences, S = 2, k = 7/6 (groups/diversity_test's example):
  // a1 = 11/6, so D = (7/6 - 12/11) / sqrt(e1 2 + e2 2).
  const groups::TajimaTerms t = groups::TajimaTermsFor(4);
  const std::optional<double> d = TajimaD(4, t, 2, 7.0 / 6.0);
  ASSERT_TRUE(d);
  EXPECT_NEAR(*d, (7.0 / 6.0 - 12.0 / 11.0) / std::sqrt(2 * t.e1 + 2 * t.e2), 1e-14);
  EXPECT_FALSE(TajimaD(4, t, 0, 0));
  EXPECT_FALSE(TajimaD(3, groups::TajimaTermsFor(3), 2, 1));
}

/// ln P(K >= k) and ln P(K < k) from exact unsigned Stirling numbers of the
/// first kind: P(K = j) = |s(n, j)| theta^j / (theta (theta+1) ... (theta+n-1)).
std::pair<double, double> ExactTails(unsigned n, double theta, unsigned k) {
  std::vector<mpz_class> row{1};  // |s(0, 0)|
  for (unsigned m = 0; m < n; ++m) {
    std::vector<mpz_class> next(row.size() + 1, 0);
    for (std::size_t j = 0; j < row.size(); ++j) {
      next[j] += row[j] * m;
      next[j + 1] += row[j];
    }
    row = std::move(next);
  }
  // Terms in logs, summed by log-sum-exp.
  const auto logOf = [](const mpz_class& z) {
    long exponent = 0;
    const double mantissa = mpz_get_d_2exp(&exponent, z.get_mpz_t());
    return std::log(mantissa) + static_cast<double>(exponent) * std::log(2.0);
  };
  double rising = 0;
  for (unsigned i = 0; i < n; ++i) rising += std::log(theta + i);
  std::vector<double> at, below;
  for (unsigned j = 1; j <= n; ++j) {
    (j >= k ? at : below).push_back(logOf(row[j]) + j * std::log(theta) - rising);
  }
  const auto sum = [](const std::vector<double>& logs) {
    if (logs.empty()) return -std::numeric_limits<double>::infinity();
    double top = logs[0];
    for (const double l : logs) top = std::max(top, l);
    double s = 0;
    for (const double l : logs) s += std::exp(l - top);
    return top + std::log(s);
  };
  return {sum(at), sum(below)};
}

TEST(FuFsTest, AgreesWithExactStirlingNumbers) {
  struct Case {
    unsigned n;
    double theta;
    unsigned k;
  };
  // Centre and both tails, down to P(K >= k) far below the smallest double
  // (e^-1128, e^-12257) and P(K < k) far below it too.
  for (const Case& c :
       {Case{2, 1.0, 2}, Case{10, 2.5, 4}, Case{20, 0.7, 12}, Case{40, 3.1, 2}, Case{60, 5.5, 40},
        Case{120, 1.2, 110}, Case{300, 2.0, 290}, Case{1500, 0.1, 1450}}) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.k));
    const auto [atLeast, below] = ExactTails(c.n, c.theta, c.k);
    const EwensTail tail = EwensTailFor(c.n, c.theta, c.k);
    EXPECT_NEAR(tail.logAtLeast, atLeast, 1e-9 * std::max(1.0, std::fabs(atLeast)));
    EXPECT_NEAR(tail.logBelow, below, 1e-9 * std::max(1.0, std::fabs(below)));
    const std::optional<double> fs = FuFs(c.n, c.theta, c.k);
    ASSERT_TRUE(fs);
    EXPECT_NEAR(*fs, atLeast - below, 1e-8 * std::max(1.0, std::fabs(atLeast - below)));
  }
  // n = 2, theta = 1: P(K = 2) = 1/2, Fs = 0.
  EXPECT_NEAR(*FuFs(2, 1.0, 2), 0.0, 1e-15);
  // One haplotype (S' = 1) and no differences have no Fs.
  EXPECT_FALSE(FuFs(10, 2.0, 1));
  EXPECT_FALSE(FuFs(10, 0.0, 1));
}

TEST(R2Test, HandWorkedSamples) {
  // Two samples with one singleton, two with none; k = 1, S = 2:
  // sqrt((2 (1 - 1/2)^2 + 2 (0 - 1/2)^2) / 4) / 2 = 1/4.
  EXPECT_NEAR(*R2({{1, 2}, {0, 2}}, 1.0, 2.0), 0.25, 1e-15);
  // A star: every one of 5 samples with 2 singletons, k = 4, S = 10: 0.
  EXPECT_NEAR(*R2({{2, 5}}, 4.0, 10.0), 0.0, 1e-15);
  EXPECT_FALSE(R2({{0, 5}}, 0.0, 0.0));
  EXPECT_FALSE(R2({{1, 1}}, 1.0, 1.0));
}

}  // namespace
}  // namespace vek::statistics
