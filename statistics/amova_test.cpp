// The AMOVA and the counts of pairs: on small random samples with missing
// bases, the sums of squares against the matrix of differences between
// every two samples, the mismatch counts and singletons against a direct
// count; PhiST at its extremes; permutations the same on any thread count.
#include "statistics/amova.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "groups/haplotypes.h"
#include "statistics/sample_pairs.h"
#include "statistics/site_categories.h"

namespace vek::statistics {
namespace {

constexpr char kNone = groups::kNotCompared;

/// `count` random rows of `length` over ACGT, with no base now and then
/// when `missing`.
std::vector<std::string> RandomRows(std::size_t count, std::size_t length, bool missing,
                                    unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> rows;
  const std::string first = "ACGTACGTACGTACGTACGTACGT";
  for (std::size_t r = 0; r < count; ++r) {
    std::string row = first.substr(0, length);
    for (char& c : row) {
      const unsigned roll = random() % 10;
      if (roll < 2) c = "ACGT"[random() % 4];
      if (missing && roll == 9) c = kNone;
    }
    rows.push_back(row);
  }
  return rows;
}

/// Differences where both have a base.
double Distance(std::string_view a, std::string_view b) {
  double d = 0;
  for (std::size_t c = 0; c < a.size(); ++c) {
    if (a[c] != kNone && b[c] != kNone && a[c] != b[c]) d += 1;
  }
  return d;
}

bool Shares(std::string_view a, std::string_view b) {
  for (std::size_t c = 0; c < a.size(); ++c) {
    if (a[c] != kNone && b[c] != kNone) return true;
  }
  return false;
}

/// The SSD of the samples `members` (rows of `rows`): their differences
/// over pairs, over their number.
double Ssd(const std::vector<std::string>& rows, const std::vector<std::uint32_t>& rowOf,
           const std::vector<std::size_t>& members) {
  double sum = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      sum += Distance(rows[rowOf[members[i]]], rows[rowOf[members[j]]]);
    }
  }
  return sum / static_cast<double>(members.size());
}

TEST(AmovaTest, SumsOfSquaresFromTheDistanceMatrix) {
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    const std::vector<std::string> rows = RandomRows(12, 16, missing, missing ? 5 : 6);
    std::vector<std::string_view> views(rows.begin(), rows.end());
    const SiteCategories categories(views, std::vector<double>(rows.size(), 1.0));
    // 30 samples over 12 rows, in 5 populations of 2 groups.
    std::mt19937 random(11);
    AmovaSamples s;
    s.categories = &categories;
    s.populations = 5;
    s.groupOfPopulation = {0, 0, 1, 1, 1};
    for (std::uint32_t i = 0; i < 30; ++i) {
      s.rowOf.push_back(static_cast<std::uint32_t>(random() % rows.size()));
      s.populationOf.push_back(i % 5);
    }
    network::WorkerTeam team(2);
    for (const std::size_t groups : {0U, 2U}) {
      s.groups = groups;
      const std::optional<Amova> amova = ComputeAmova(s, {50, 3}, team);
      ASSERT_TRUE(amova);
      std::vector<std::size_t> all(s.rowOf.size());
      std::vector<std::vector<std::size_t>> byPopulation(5), byGroup(2);
      for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
        byPopulation[s.populationOf[i]].push_back(i);
        byGroup[s.groupOfPopulation[s.populationOf[i]]].push_back(i);
      }
      double within = 0, withinGroups = 0;
      for (const auto& members : byPopulation) within += Ssd(rows, s.rowOf, members);
      for (const auto& members : byGroup) withinGroups += Ssd(rows, s.rowOf, members);
      const double total = Ssd(rows, s.rowOf, all);
      const std::vector<AmovaSource>& t = amova->sources;
      EXPECT_NEAR(t.back().ssd, total, 1e-9);
      if (groups == 0) {
        ASSERT_EQ(t.size(), 3U);
        EXPECT_NEAR(t[0].ssd, total - within, 1e-9);
        EXPECT_NEAR(t[1].ssd, within, 1e-9);
        EXPECT_EQ(t[0].df, 4);
        EXPECT_EQ(t[1].df, 25);
        const double sigmaW = within / 25;
        const double n = (30.0 - 5 * 36.0 / 30.0) / 4;
        const double sigmaA = ((total - within) / 4 - sigmaW) / n;
        EXPECT_NEAR(amova->phiST.value, sigmaA / (sigmaA + sigmaW), 1e-12);
        ASSERT_TRUE(amova->phiST.p);
        EXPECT_GT(*amova->phiST.p, 0.0);
        EXPECT_LE(*amova->phiST.p, 1.0);
      } else {
        ASSERT_EQ(t.size(), 4U);
        EXPECT_NEAR(t[0].ssd, total - withinGroups, 1e-9);
        EXPECT_NEAR(t[1].ssd, withinGroups - within, 1e-9);
        EXPECT_NEAR(t[2].ssd, within, 1e-9);
        EXPECT_NEAR(t[0].percent + t[1].percent + t[2].percent, 100.0, 1e-9);
        ASSERT_TRUE(amova->phiSC && amova->phiCT);
        const double a = t[0].component, b = t[1].component, c = t[2].component;
        EXPECT_NEAR(amova->phiST.value, (a + b) / (a + b + c), 1e-12);
        EXPECT_NEAR(amova->phiSC->value, b / (b + c), 1e-12);
        EXPECT_NEAR(amova->phiCT->value, a / (a + b + c), 1e-12);
      }
      // The permutations: the same on one thread.
      network::WorkerTeam one(1);
      const std::optional<Amova> again = ComputeAmova(s, {50, 3}, one);
      EXPECT_EQ(again->phiST.p, amova->phiST.p);
    }
  }
}

TEST(AmovaTest, FixedDifferencesAndNone) {
  // Two populations, each of one haplotype: PhiST = 1 and the smallest
  // p-value 1/(1 + permutations) or close; the same haplotypes in both in
  // the same shares: PhiST <= 0 and p large.
  const std::vector<std::string> rows = {"AAAA", "ACGT"};
  std::vector<std::string_view> views(rows.begin(), rows.end());
  const SiteCategories categories(views, {1.0, 1.0});
  network::WorkerTeam team(2);
  AmovaSamples fixed;
  fixed.categories = &categories;
  fixed.populations = 2;
  for (std::uint32_t i = 0; i < 20; ++i) {
    fixed.rowOf.push_back(i < 10 ? 0 : 1);
    fixed.populationOf.push_back(i < 10 ? 0 : 1);
  }
  const std::optional<Amova> a = ComputeAmova(fixed, {199, 1}, team);
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->phiST.value, 1.0, 1e-12);
  EXPECT_NEAR(*a->phiST.p, 1.0 / 200.0, 1e-12);
  AmovaSamples mixed = fixed;
  for (std::uint32_t i = 0; i < 20; ++i) mixed.rowOf[i] = i % 2;
  const std::optional<Amova> b = ComputeAmova(mixed, {199, 1}, team);
  EXPECT_LE(b->phiST.value, 0.0);
  EXPECT_GT(*b->phiST.p, 0.3);
  // Pairwise: one pair, the same PhiST.
  const std::vector<PairwisePhi> pairs = ComputePairwisePhi(fixed, {99, 1}, team);
  ASSERT_EQ(pairs.size(), 1U);
  EXPECT_NEAR(pairs[0].phiST->value, 1.0, 1e-12);
  // One population has no AMOVA.
  AmovaSamples single = fixed;
  single.populations = 1;
  single.populationOf.assign(20, 0);
  EXPECT_FALSE(ComputeAmova(single, {10, 1}, team));
}

TEST(SetPairsTest, MismatchAndSingletonsAgainstADirectCount) {
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    const std::vector<std::string> rows = RandomRows(9, 12, missing, 21);
    // Set 0: every row once, row 3 three times; set 1: rows 0, 2, 4 with
    // weight 1 and row 5 with weight 2.
    std::vector<std::vector<groups::RowWeight>> sets(2);
    for (std::size_t r = 0; r < rows.size(); ++r) sets[0].push_back({r, r == 3 ? 3U : 1U});
    sets[1] = {{0, 1}, {2, 1}, {4, 1}, {5, 2}};
    network::WorkerTeam team(3);
    const std::vector<SetPairs> pairs = CountSetPairs(
        rows, sets, missing ? network::MissingRule::kPairwise : network::MissingRule::kReference,
        team);
    ASSERT_EQ(pairs.size(), 2U);
    for (std::size_t s = 0; s < 2; ++s) {
      SCOPED_TRACE(s);
      std::vector<std::size_t> samples;
      for (const groups::RowWeight& w : sets[s]) {
        for (std::uint64_t k = 0; k < w.weight; ++k) samples.push_back(w.row);
      }
      std::vector<double> mismatch;
      for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t j = i + 1; j < samples.size(); ++j) {
          if (!Shares(rows[samples[i]], rows[samples[j]])) continue;
          const auto d = static_cast<std::size_t>(Distance(rows[samples[i]], rows[samples[j]]));
          if (mismatch.size() <= d) mismatch.resize(d + 1, 0.0);
          mismatch[d] += 1;
        }
      }
      std::vector<double> got = pairs[s].mismatch;
      while (!got.empty() && got.back() == 0) got.pop_back();
      EXPECT_EQ(got, mismatch);
      std::map<std::uint64_t, std::uint64_t> byCount;
      for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint64_t own = 0;
        for (std::size_t c = 0; c < rows[0].size(); ++c) {
          const char mine = rows[samples[i]][c];
          if (mine == kNone) continue;
          std::size_t same = 0;
          std::set<char> kinds;
          for (const std::size_t j : samples) {
            if (rows[j][c] == kNone) continue;
            kinds.insert(rows[j][c]);
            same += rows[j][c] == mine ? 1 : 0;
          }
          own += same == 1 && kinds.size() > 1 ? 1 : 0;
        }
        ++byCount[own];
      }
      ASSERT_EQ(pairs[s].singletons.size(), byCount.size());
      std::size_t k = 0;
      for (const auto& [singletons, count] : byCount) {
        EXPECT_EQ(pairs[s].singletons[k].singletons, singletons);
        EXPECT_EQ(pairs[s].singletons[k].samples, count);
        ++k;
      }
    }
  }
}

}  // namespace
}  // namespace vek::statistics
