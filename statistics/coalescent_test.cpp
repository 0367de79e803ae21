// The coalescent: simulated samples read as sequences (each mutation a
// column) against the figures read off the genealogy; the expectations of
// S and k under the neutral model and of the mismatch under an expansion;
// the same seed giving the same figures on any thread count; and the
// p-values' calibration: roughly uniform under the neutral model, Fs
// strongly negative after an expansion.
#include "statistics/coalescent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "network/execution/worker_team.h"
#include "statistics/mismatch.h"
#include "statistics/neutrality_simulation.h"

namespace vek::statistics {
namespace {

/// The sample's sequences: a column per mutation, '1' at the leaves below it.
std::vector<std::string> Rows(const Genealogy& g) {
  const std::size_t n = (g.parent.size() + 1) / 2;
  std::vector<std::string> rows(n);
  for (std::size_t v = 0; v + 1 < g.parent.size(); ++v) {
    for (std::uint64_t m = 0; m < g.mutations[v]; ++m) {
      for (std::size_t leaf = 0; leaf < n; ++leaf) {
        std::size_t u = leaf;
        while (u != v && g.parent[u] >= 0) u = static_cast<std::size_t>(g.parent[u]);
        rows[leaf] += u == v ? '1' : '0';
      }
    }
  }
  return rows;
}

std::size_t Differences(const std::string& a, const std::string& b) {
  std::size_t d = 0;
  for (std::size_t c = 0; c < a.size(); ++c) d += a[c] != b[c] ? 1 : 0;
  return d;
}

TEST(CoalescentTest, FiguresAgreeWithTheSequences) {
  struct Case {
    std::uint64_t n;
    Demography demography;
  };
  const std::vector<Case> cases = {
      {2, Demography::Constant(3)}, {3, Demography::Constant(0.5)},
      {7, Demography::Constant(5)}, {30, Demography::Constant(2)},
      {25, {3.0, 0.5, 200.0}},      {40, {6.0, 1.0, std::numeric_limits<double>::infinity()}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (std::uint64_t r = 0; r < 20; ++r) {
      SCOPED_TRACE(std::to_string(c) + " " + std::to_string(r));
      RandomStream random(c, r);
      const Genealogy g = SimulateGenealogy(cases[c].n, cases[c].demography, random);
      const std::vector<std::string> rows = Rows(g);
      const SampleFigures f = FiguresOf(g);
      const std::size_t n = rows.size();
      ASSERT_EQ(f.n, n);
      EXPECT_EQ(f.segregating, rows[0].size());
      std::vector<double> mismatch;
      double sum = 0;
      for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
          const std::size_t d = Differences(rows[a], rows[b]);
          sum += static_cast<double>(d);
          if (mismatch.size() <= d) mismatch.resize(d + 1, 0.0);
          mismatch[d] += 1;
        }
      }
      EXPECT_NEAR(f.meanDifferences, sum / (static_cast<double>(n * (n - 1)) / 2), 1e-9);
      EXPECT_EQ(MismatchOf(g), mismatch);
      EXPECT_EQ(f.haplotypes, std::set<std::string>(rows.begin(), rows.end()).size());
      // Singletons: the columns where a row's character is the only one.
      std::map<std::uint64_t, std::uint64_t> byCount;
      for (std::size_t a = 0; a < n; ++a) {
        std::uint64_t own = 0;
        for (std::size_t col = 0; col < rows[a].size(); ++col) {
          std::size_t same = 0;
          for (std::size_t b = 0; b < n; ++b) same += rows[b][col] == rows[a][col] ? 1 : 0;
          own += same == 1 ? 1 : 0;
        }
        ++byCount[own];
      }
      std::vector<SingletonCount> expected;
      expected.reserve(byCount.size());
      for (const auto& [singletons, count] : byCount) expected.push_back({singletons, count});
      ASSERT_EQ(f.singletons.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.singletons[i].singletons, expected[i].singletons);
        EXPECT_EQ(f.singletons[i].samples, expected[i].samples);
      }
    }
  }
}

TEST(CoalescentTest, NeutralAndExpansionExpectations) {
  // Neutral, n = 10, theta = 4: E(S) = theta a1, E(k) = theta (Tajima 1983);
  // bounds of five standard errors (V(S) = a1 theta + a2 theta^2, V(k) = b1
  // theta + b2 theta^2).
  const std::uint64_t replicates = 4000;
  const groups::TajimaTerms t = groups::TajimaTermsFor(10);
  double s = 0, k = 0;
  for (std::uint64_t r = 0; r < replicates; ++r) {
    RandomStream random(7, r);
    const SampleFigures f = FiguresOf(SimulateGenealogy(10, Demography::Constant(4), random));
    s += static_cast<double>(f.segregating);
    k += f.meanDifferences;
  }
  const auto count = static_cast<double>(replicates);
  EXPECT_NEAR(s / count, 4 * t.a1, 5 * std::sqrt((t.a1 * 4 + t.a2 * 16) / count));
  EXPECT_NEAR(k / count, 4.0, 5 * std::sqrt((t.b1 * 4 + t.b2 * 16) / count));
  // After an expansion from theta0 to an infinite theta1, two lineages
  // never meet after the expansion: their differences are Poisson(tau) plus
  // geometric(theta0), Rogers and Harpending's curve exactly.
  const Demography expansion{4.0, 1.5, std::numeric_limits<double>::infinity()};
  std::vector<double> pooled(40, 0.0);
  double pairs = 0;
  for (std::uint64_t r = 0; r < 2000; ++r) {
    RandomStream random(8, r);
    const std::vector<double> m = MismatchOf(SimulateGenealogy(2, expansion, random));
    for (std::size_t i = 0; i < m.size() && i < pooled.size(); ++i) pooled[i] += m[i];
    pairs += 1;
  }
  const std::vector<double> expected = ExpectedMismatch(expansion, pooled.size());
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(pooled[i] / pairs, expected[i], 5 * std::sqrt(expected[i] / pairs) + 1e-3);
  }
}

TEST(CoalescentTest, TheSeedNotTheThreadsDecides) {
  const NeutralityFigures observed{-1.2, -3.0, 0.08};
  network::WorkerTeam one(1);
  network::WorkerTeam four(4);
  const Replication replication{300, 99};
  const NeutralityPValues a = SimulateNeutrality(25, 3.0, observed, replication, one);
  const NeutralityPValues b = SimulateNeutrality(25, 3.0, observed, replication, four);
  ASSERT_TRUE(a.tajimaD.value && a.fuFs.value && a.r2.value);
  EXPECT_EQ(a.tajimaD.value, b.tajimaD.value);
  EXPECT_EQ(a.fuFs.value, b.fuFs.value);
  EXPECT_EQ(a.r2.value, b.r2.value);
  const NeutralityPValues other = SimulateNeutrality(25, 3.0, observed, {300, 100}, four);
  EXPECT_NE(a.r2.value, other.r2.value);
  // The streams themselves: fixed by the standard's engine and our draws.
  RandomStream random(20260101, 0);
  const double u = random.Uniform();
  RandomStream again(20260101, 0);
  EXPECT_EQ(again.Uniform(), u);
  RandomStream next(20260101, 1);
  EXPECT_NE(next.Uniform(), u);
}

/// The largest distance between the p-values' distribution and the uniform.
double KolmogorovSmirnov(std::vector<double> p) {
  std::sort(p.begin(), p.end());
  double worst = 0;
  const auto n = static_cast<double>(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    worst = std::max({worst, std::fabs(static_cast<double>(i + 1) / n - p[i]),
                      std::fabs(p[i] - static_cast<double>(i) / n)});
  }
  return worst;
}

TEST(CoalescentTest, PValuesAreCalibrated) {
  // 300 neutral samples of 20 with theta 5, each tested against 200
  // replicates at its own theta_pi: each p-value near uniform.
  network::WorkerTeam team(4);
  std::vector<double> d, fs, r2;
  for (std::uint64_t s = 0; s < 300; ++s) {
    RandomStream random(424242, s);
    const SampleFigures f = FiguresOf(SimulateGenealogy(20, Demography::Constant(5), random));
    const NeutralityFigures observed = NeutralityOf(f);
    if (!observed.tajimaD || !observed.fuFs || !observed.r2) continue;
    const NeutralityPValues p =
        SimulateNeutrality(20, f.meanDifferences, observed, {200, SeedFor(1, s)}, team);
    d.push_back(*p.tajimaD.value);
    fs.push_back(*p.fuFs.value);
    r2.push_back(*p.r2.value);
  }
  ASSERT_GT(d.size(), 280U);
  EXPECT_LT(KolmogorovSmirnov(d), 0.1);
  EXPECT_LT(KolmogorovSmirnov(fs), 0.1);
  EXPECT_LT(KolmogorovSmirnov(r2), 0.1);
  // After a sudden expansion (tau 6 from theta 1 to 1000), Fs is strongly
  // negative and its p-value small.
  int strong = 0;
  for (std::uint64_t s = 0; s < 50; ++s) {
    RandomStream random(515151, s);
    const SampleFigures f = FiguresOf(SimulateGenealogy(50, {6.0, 1.0, 1000.0}, random));
    const NeutralityFigures observed = NeutralityOf(f);
    ASSERT_TRUE(observed.fuFs);
    const NeutralityPValues p =
        SimulateNeutrality(50, f.meanDifferences, observed, {200, SeedFor(2, s)}, team);
    if (*observed.fuFs < -10 && *p.fuFs.value < 0.02) ++strong;
  }
  EXPECT_GE(strong, 45);
}

}  // namespace
}  // namespace vek::statistics
