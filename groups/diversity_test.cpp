// The diversity figures: a hand-worked example, and random sets under both
// distance rules against a direct computation over every sample (each
// member repeated as often as it counts, distances by the network's own
// direct count), overall and per group.
#include "groups/diversity.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

#include "groups/diversity_report.h"
#include "tests/support/plain_pairwise_placement.h"

namespace vek::groups {
namespace {

using network::MissingRule;

network::SequenceSet Set(std::vector<std::string> rows) {
  network::SequenceSet set;
  set.rows = std::move(rows);
  set.names = network::NumberedNames(set.rows.size());
  return set;
}

TEST(DiversityTest, HandWorkedExample) {
  // Four sequences of five sites; haplotypes {1,2}, {3}, {4}: p = 1/2, 1/4,
  // 1/4, sum p^2 = 3/8, sum p^3 = 5/32. Distances 0,1,2 / 1,2 / 1: 7 over 6
  // pairs. Segregating: sites 3 and 5.
  const network::SequenceSet set = Set({"AAAAA", "AAAAA", "AAAAT", "AATAT"});
  const Diversity d = ComputeDiversity(set, MissingRule::kReference, Ungrouped(set.names));
  const DiversityFigures& f = d.all;
  EXPECT_EQ(f.sequences, 4U);
  EXPECT_EQ(f.haplotypes, 3U);
  EXPECT_EQ(f.sites, 5U);
  EXPECT_EQ(f.segregatingSites, 2U);
  EXPECT_DOUBLE_EQ(*f.haplotypeDiversity, 4.0 / 3.0 * (1.0 - 3.0 / 8.0));  // 5/6
  // 2/12 {2*2*(5/32 - 9/64) + 3/8 - 9/64} = 1/6 * 19/64
  EXPECT_DOUBLE_EQ(*f.haplotypeDiversityVariance, 19.0 / 384.0);
  EXPECT_DOUBLE_EQ(*f.meanDifferences, 7.0 / 6.0);
  EXPECT_DOUBLE_EQ(*f.nucleotideDiversity, 7.0 / 30.0);
  EXPECT_DOUBLE_EQ(*f.meanComparedSites, 5.0);
  // n = 4: a1 = 11/6, a2 = 49/36, b1 = 5/9, b2 = 23/54, c1 = 1/99,
  // c2 = 83/6534, e1 = 2/363, e2 = 83/30855.
  const TajimaTerms& t = *f.tajima;
  EXPECT_DOUBLE_EQ(t.a1, 11.0 / 6.0);
  EXPECT_DOUBLE_EQ(t.a2, 49.0 / 36.0);
  EXPECT_DOUBLE_EQ(t.b1, 5.0 / 9.0);
  EXPECT_DOUBLE_EQ(t.b2, 23.0 / 54.0);
  EXPECT_NEAR(t.c1, 1.0 / 99.0, 1e-15);
  EXPECT_NEAR(t.c2, 83.0 / 6534.0, 1e-15);
  EXPECT_NEAR(t.e1, 2.0 / 363.0, 1e-15);
  EXPECT_NEAR(t.e2, 83.0 / 30855.0, 1e-15);
  // V(k) = 5/9 * 7/6 + 23/54 * 49/36 = 2387/1944.
  EXPECT_DOUBLE_EQ(*f.meanDifferencesVariance, 2387.0 / 1944.0);
  EXPECT_DOUBLE_EQ(*f.nucleotideDiversityVariance, 2387.0 / 1944.0 / 25.0);
  // D = (7/6 - 2 / (11/6)) / sqrt(2 e1 + 2 e2).
  EXPECT_NEAR(*f.tajimaD, 0.59158013989956, 1e-12);
}

TEST(DiversityTest, FiguresWithoutAValue) {
  const network::SequenceSet three = Set({"AC", "AG", "TC"});
  const DiversityFigures f =
      ComputeDiversity(three, MissingRule::kReference, Ungrouped(three.names)).all;
  EXPECT_TRUE(f.haplotypeDiversity.has_value());
  EXPECT_FALSE(f.tajimaD.has_value()) << "n = 3: the denominator is 0";
  const network::SequenceSet same = Set({"AC", "AC", "AC", "AC"});
  const DiversityFigures g =
      ComputeDiversity(same, MissingRule::kReference, Ungrouped(same.names)).all;
  EXPECT_EQ(g.segregatingSites, 0U);
  EXPECT_DOUBLE_EQ(*g.haplotypeDiversity, 0.0);
  EXPECT_FALSE(g.tajimaD.has_value()) << "no segregating site";
  // A group of one sample: counts only.
  network::SequenceSet pair = Set({"AC", "AG"});
  Grouping grouping;
  grouping.groups = {"X", "Y"};
  grouping.memberCounts = {{{0, 1}}, {{1, 1}}};
  const Diversity d = ComputeDiversity(pair, MissingRule::kReference, grouping);
  ASSERT_EQ(d.groups.size(), 2U);
  EXPECT_EQ(d.groups[0].figures.sequences, 1U);
  EXPECT_FALSE(d.groups[0].figures.haplotypeDiversity.has_value());
  EXPECT_FALSE(d.groups[0].figures.tajima.has_value());
}

/// The figures by their definitions over the samples one by one.
struct Direct {
  double n = 0, haplotypes = 0, segregating = 0, h = 0, vh = 0, k = 0, pi = 0, lbar = 0, d = 0;
  bool hasD = false;
};

/// The rows as the definitions see them: what a row shows at a column, '\0'
/// for not compared.
struct ShownRows {
  const std::vector<std::string>& rows;
  MissingRule rule;
  std::size_t columns;

  static char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  static char Base(char c) {
    c = Upper(c);
    return c == 'U' ? 'T' : (c == 'A' || c == 'C' || c == 'G' || c == 'T' ? c : '\0');
  }
  char operator()(std::size_t r, std::size_t c) const {
    if (rule == MissingRule::kPairwise) return Base(rows[r][c]);
    const char own = Upper(rows[r][c]);
    return r > 0 && (own == '-' || own == 'N') ? Upper(rows[0][c]) : own;
  }
  /// Whether rows a and b show a base at one column at least.
  bool Share(std::size_t a, std::size_t b) const {
    if (a == b) return true;
    for (std::size_t c = 0; c < columns; ++c) {
      if ((*this)(a, c) != '\0' && (*this)(b, c) != '\0') return true;
    }
    return false;
  }
};

/// The haplotype of every row. Under the reference rule: components of
/// distance 0 over every row of the set. Under the pairwise rule: the
/// placement, written plainly, over the distinct rows as shown (a row
/// without a base alone), by the counts of `setSamples`.
std::vector<std::size_t> DirectHaplotypes(const ShownRows& shown,
                                          const std::vector<std::size_t>& setSamples) {
  const std::vector<std::string>& rows = shown.rows;
  std::vector<std::size_t> component(rows.size());
  if (shown.rule == MissingRule::kPairwise) {
    std::map<std::string, std::size_t> distinctOf;
    std::vector<std::string> distinct;
    std::vector<std::size_t> rowDistinct(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::string row;
      for (std::size_t c = 0; c < shown.columns; ++c) row += shown(r, c);
      const bool none = row.find_first_not_of('\0') == std::string::npos;
      const auto [entry, added] =
          none ? std::pair{distinctOf.end(), true} : distinctOf.try_emplace(row, distinct.size());
      rowDistinct[r] = added ? distinct.size() : entry->second;
      if (added) distinct.push_back(row);
    }
    std::vector<std::uint64_t> weight(distinct.size(), 0);
    for (const std::size_t s : setSamples) ++weight[rowDistinct[s]];
    const groups::PairwisePlacement placement =
        test::PlainPairwisePlacement(distinct, weight, '\0');
    for (std::size_t r = 0; r < rows.size(); ++r)
      component[r] = placement.haplotypeOf[rowDistinct[r]];
  } else {
    std::iota(component.begin(), component.end(), std::size_t{0});
  }
  for (bool changed = shown.rule != MissingRule::kPairwise; changed;) {
    changed = false;
    for (std::size_t a = 0; a < rows.size(); ++a) {
      for (std::size_t b = 0; b < rows.size(); ++b) {
        if (network::DirectDistance(rows, a, b, shown.rule) == 0 && shown.Share(a, b) &&
            component[b] > component[a]) {
          component[b] = component[a];
          changed = true;
        }
      }
    }
  }
  return component;
}

/// k, pi and the mean sites compared over the pairs of `samples`: only the
/// pairs with a site where both show a base have a distance.
void AddPairFigures(const ShownRows& shown, const std::vector<std::size_t>& samples, Direct& out) {
  const std::size_t n = samples.size();
  double sumD = 0, sumL = 0, pairs = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      double sites = 0;
      for (std::size_t c = 0; c < shown.columns; ++c) {
        if (shown(samples[i], c) != '\0' && shown(samples[j], c) != '\0') sites += 1;
      }
      if (sites == 0) continue;
      sumD += network::DirectDistance(shown.rows, samples[i], samples[j], shown.rule);
      sumL += sites;
      pairs += 1;
    }
  }
  out.k = sumD / pairs;
  out.pi = sumD / sumL;
  out.lbar = sumL / pairs;
}

/// Tajima's D from n, k and S, where n >= 4 and S > 0.
void AddTajimasD(Direct& out) {
  const auto n = static_cast<std::size_t>(out.n);
  double a1 = 0, a2 = 0;
  for (std::size_t i = 1; i < n; ++i) {
    a1 += 1.0 / static_cast<double>(i);
    a2 += 1.0 / static_cast<double>(i * i);
  }
  const double m = out.n;
  const double b1 = (m + 1) / (3 * (m - 1));
  const double b2 = 2 * (m * m + m + 3) / (9 * m * (m - 1));
  const double c1 = b1 - 1 / a1;
  const double c2 = b2 - (m + 2) / (a1 * m) + a2 / (a1 * a1);
  const double e1 = c1 / a1;
  const double e2 = c2 / (a1 * a1 + a2);
  const double s = out.segregating;
  if (n >= 4 && s > 0) {
    out.hasD = true;
    out.d = (out.k - s / a1) / std::sqrt(e1 * s + e2 * s * (s - 1));
  }
}

/// `setSamples`: every sample of the set, whose counts decide where a row
/// that fits several haplotypes goes under the pairwise rule.
Direct DirectFigures(const std::vector<std::string>& rows, const std::vector<std::size_t>& samples,
                     MissingRule rule, const std::vector<std::size_t>& setSamples) {
  Direct out;
  const std::size_t n = samples.size();
  out.n = static_cast<double>(n);
  const ShownRows shown{rows, rule, rows[0].size()};
  for (std::size_t c = 0; c < shown.columns; ++c) {
    std::set<char> states;
    for (const std::size_t s : samples) {
      if (shown(s, c) != '\0') states.insert(shown(s, c));
    }
    if (states.size() > 1) ++out.segregating;
  }
  const std::vector<std::size_t> component = DirectHaplotypes(shown, setSamples);
  std::map<std::size_t, double> count;
  for (const std::size_t s : samples) count[component[s]] += 1;
  out.haplotypes = static_cast<double>(count.size());
  if (n < 2) return out;
  double p2 = 0, p3 = 0;
  for (const auto& [key, c] : count) {
    p2 += std::pow(c / out.n, 2);
    p3 += std::pow(c / out.n, 3);
  }
  out.h = out.n / (out.n - 1) * (1 - p2);
  out.vh = 2 / (out.n * (out.n - 1)) * (2 * (out.n - 2) * (p3 - p2 * p2) + p2 - p2 * p2);
  AddPairFigures(shown, samples, out);
  AddTajimasD(out);
  return out;
}

void ExpectFigures(const DiversityFigures& f, const Direct& direct) {
  EXPECT_EQ(static_cast<double>(f.sequences), direct.n);
  EXPECT_EQ(static_cast<double>(f.haplotypes), direct.haplotypes);
  EXPECT_EQ(static_cast<double>(f.segregatingSites), direct.segregating);
  if (direct.n < 2) {
    EXPECT_FALSE(f.haplotypeDiversity.has_value());
    return;
  }
  EXPECT_NEAR(*f.haplotypeDiversity, direct.h, 1e-12);
  EXPECT_NEAR(*f.haplotypeDiversityVariance, direct.vh, 1e-12);
  EXPECT_NEAR(*f.meanDifferences, direct.k, 1e-9);
  EXPECT_NEAR(*f.meanComparedSites, direct.lbar, 1e-9);
  ASSERT_TRUE(f.nucleotideDiversity.has_value());
  EXPECT_NEAR(*f.nucleotideDiversity, direct.pi, 1e-12);
  const TajimaTerms& t = *f.tajima;
  EXPECT_NEAR(*f.meanDifferencesVariance, t.b1 * direct.k + t.b2 * direct.k * direct.k, 1e-9);
  EXPECT_NEAR(*f.nucleotideDiversityVariance,
              t.b1 * direct.pi / direct.lbar + t.b2 * direct.pi * direct.pi, 1e-12);
  ASSERT_EQ(f.tajimaD.has_value(), direct.hasD);
  if (direct.hasD) {
    EXPECT_NEAR(*f.tajimaD, direct.d, 1e-9);
  }
}

TEST(DiversityTest, RandomSetsAgainstADirectComputation) {
  std::mt19937 random(17);
  const std::string letters = "ACGTACGTACGTN-RU";
  for (const MissingRule rule : {MissingRule::kReference, MissingRule::kPairwise}) {
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE("round " + std::to_string(round) +
                   (rule == MissingRule::kPairwise ? " pairwise" : " reference"));
      const std::size_t rowCount = 2 + random() % 9;
      // Every third set spans more than one 64-column word.
      const std::size_t columns = 1 + random() % (round % 3 == 0 ? 200 : 12);
      // Few distinct rows, so that haplotypes have several rows.
      std::vector<std::string> distinct;
      for (int k = 0; k < 4; ++k) {
        std::string row;
        for (std::size_t c = 0; c < columns; ++c) row += letters[random() % letters.size()];
        distinct.push_back(row);
      }
      network::SequenceSet set;
      Grouping grouping;
      grouping.groups = {"X", "Y", "Z"};
      // Each row stands for 1 to 3 members, each with counts 0 to 2 per group.
      std::vector<std::vector<std::size_t>> groupSamples(3);
      std::vector<std::size_t> allSamples;
      for (std::size_t r = 0; r < rowCount; ++r) {
        std::string row = distinct[random() % distinct.size()];
        if (random() % 3 == 0) row[random() % columns] = letters[random() % letters.size()];
        if (r == 0) {
          for (char& c : row) {
            if (c == '-') c = 'A';
          }
        }
        set.rows.push_back(row);
        set.names.emplace_back();
        const std::size_t members = 1 + random() % 3;
        for (std::size_t m = 0; m < members; ++m) {
          set.names.back().push_back(std::to_string(r) + "." + std::to_string(m));
          GroupCounts counts;
          for (std::size_t g = 0; g < 3; ++g) {
            const std::size_t count = random() % 3;
            if (count > 0) counts.push_back({g, count});
            groupSamples[g].insert(groupSamples[g].end(), count, r);
            allSamples.insert(allSamples.end(), count, r);
          }
          grouping.memberCounts.push_back(counts);
        }
      }
      const Diversity d = ComputeDiversity(set, rule, grouping);
      EXPECT_EQ(d.rule, rule);
      ExpectFigures(d.all, DirectFigures(set.rows, allSamples, rule, allSamples));
      ASSERT_EQ(d.groups.size(), 3U);
      for (std::size_t g = 0; g < 3; ++g) {
        EXPECT_EQ(d.groups[g].group, grouping.groups[g]);
        ExpectFigures(d.groups[g].figures,
                      DirectFigures(set.rows, groupSamples[g], rule, allSamples));
      }
    }
  }
}

/// k, Lbar, pi and S of the samples `weights` gives, pair by pair over the
/// compared rows: the quadratic computation the per-site sums replace.
struct PairSums {
  double k = 0, lbar = 0, pi = 0, segregating = 0;
  bool any = false;
};
PairSums PairByPair(const std::vector<std::string>& compared,
                    const std::vector<RowWeight>& weights) {
  std::vector<std::size_t> samples;
  for (const RowWeight& w : weights) samples.insert(samples.end(), w.weight, w.row);
  const std::size_t columns = compared[0].size();
  double d = 0, l = 0, pairs = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    for (std::size_t j = i + 1; j < samples.size(); ++j) {
      const std::string& a = compared[samples[i]];
      const std::string& b = compared[samples[j]];
      double both = 0, differ = 0;
      for (std::size_t c = 0; c < columns; ++c) {
        if (a[c] == kNotCompared || b[c] == kNotCompared) continue;
        both += 1;
        differ += a[c] != b[c] ? 1 : 0;
      }
      if (both == 0) continue;
      d += differ;
      l += both;
      pairs += 1;
    }
  }
  PairSums out;
  for (std::size_t c = 0; c < columns; ++c) {
    std::set<char> states;
    for (const std::size_t r : samples) {
      if (compared[r][c] != kNotCompared) states.insert(compared[r][c]);
    }
    out.segregating += states.size() > 1 ? 1 : 0;
  }
  if (pairs == 0) return out;
  out.any = true;
  out.k = d / pairs;
  out.lbar = l / pairs;
  out.pi = d / l;
  return out;
}

// Many samples, under both rules, against the pair-by-pair sums: random
// sites with gaps and N, and (pairwise) fragments that share no site with
// the others, where the pairs without a common site must be found.
TEST(DiversityTest, PerSiteSumsAgreeWithPairByPairAtManySamples) {
  std::mt19937_64 random(23);
  const std::string letters = "AACCGGTTAACCGGTTN-R";
  for (const bool fragments : {false, true}) {
    for (const MissingRule rule : {MissingRule::kReference, MissingRule::kPairwise}) {
      SCOPED_TRACE(std::string(fragments ? "fragments" : "whole") +
                   (rule == MissingRule::kPairwise ? " pairwise" : " reference"));
      constexpr std::size_t kRows = 1200;
      constexpr std::size_t kColumns = 90;
      network::SequenceSet set;
      for (std::size_t r = 0; r < kRows; ++r) {
        std::string row;
        for (std::size_t c = 0; c < kColumns; ++c)
          row += letters[random() % (r == 0 ? 8 : letters.size())];
        if (fragments && r % 5 == 1) {
          // The first third alone, or the last third alone.
          const bool left = r % 10 == 1;
          for (std::size_t c = 0; c < kColumns; ++c) {
            if (left ? c >= kColumns / 3 : c < 2 * kColumns / 3) row[c] = 'N';
          }
        }
        set.rows.push_back(std::move(row));
      }
      set.names = network::NumberedNames(kRows);
      const HaplotypeTable haplotypes = FindHaplotypes(set, rule, Ungrouped(set.names));
      const std::vector<std::string> compared = ComparedRows(set, rule);
      std::vector<RowWeight> weights;
      for (std::size_t r = 0; r < kRows; ++r) weights.push_back({r, 1 + random() % 3});
      const DiversityFigures f = DiversityOf(compared, haplotypes, weights);
      const PairSums oracle = PairByPair(compared, weights);
      EXPECT_EQ(static_cast<double>(f.segregatingSites), oracle.segregating);
      ASSERT_EQ(f.meanDifferences.has_value(), oracle.any);
      EXPECT_NEAR(*f.meanDifferences, oracle.k, 1e-9 * oracle.k);
      EXPECT_NEAR(*f.meanComparedSites, oracle.lbar, 1e-9 * oracle.lbar);
      EXPECT_NEAR(*f.nucleotideDiversity, oracle.pi, 1e-9 * oracle.pi);
      const TajimaTerms& t = *f.tajima;
      EXPECT_NEAR(*f.meanDifferencesVariance, t.b1 * oracle.k + t.b2 * oracle.k * oracle.k,
                  1e-9 * oracle.k * oracle.k);
    }
  }
}

TEST(DiversityTest, PairwiseCountsSitesPerPair) {
  // Pairs (1,2): 3 sites, 1 difference; (1,3): 2 sites, 1; (2,3): 1 site,
  // 0. k = 2/3, Lbar = 6/3, pi = 2/6; site 3 segregates (G, T; N passed
  // over), site 4 does not (only A and N).
  const network::SequenceSet set = Set({"ACGA", "ACTN", "N-TA"});
  const DiversityFigures f =
      ComputeDiversity(set, MissingRule::kPairwise, Ungrouped(set.names)).all;
  EXPECT_EQ(f.segregatingSites, 1U);
  EXPECT_DOUBLE_EQ(*f.meanDifferences, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(*f.meanComparedSites, 2.0);
  EXPECT_DOUBLE_EQ(*f.nucleotideDiversity, 1.0 / 3.0);
  // The same rows under the reference rule: N and - are the reference's.
  const DiversityFigures r =
      ComputeDiversity(set, MissingRule::kReference, Ungrouped(set.names)).all;
  EXPECT_EQ(r.segregatingSites, 1U);
  EXPECT_DOUBLE_EQ(*r.meanDifferences, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(*r.nucleotideDiversity, 2.0 / 3.0 / 4.0);
}

TEST(DiversityTest, PairsWithoutASharedSiteHaveNoDistance) {
  // Rows 2 and 3 share no site with a base: of the three pairs only (1,2)
  // with 2 sites and 1 difference and (1,3) with 2 sites and 0 count.
  const network::SequenceSet set = Set({"ACGT", "AG--", "NNGT"});
  const DiversityFigures f =
      ComputeDiversity(set, MissingRule::kPairwise, Ungrouped(set.names)).all;
  EXPECT_DOUBLE_EQ(*f.meanDifferences, 1.0 / 2.0);
  EXPECT_DOUBLE_EQ(*f.meanComparedSites, 2.0);
  EXPECT_DOUBLE_EQ(*f.nucleotideDiversity, 1.0 / 4.0);
  // No pair shares a site: no k, no pi, no D.
  const network::SequenceSet apart = Set({"AC--", "--GT"});
  const DiversityFigures g =
      ComputeDiversity(apart, MissingRule::kPairwise, Ungrouped(apart.names)).all;
  EXPECT_TRUE(g.haplotypeDiversity.has_value());
  EXPECT_FALSE(g.meanDifferences.has_value());
  EXPECT_FALSE(g.meanComparedSites.has_value());
  EXPECT_FALSE(g.nucleotideDiversity.has_value());
  EXPECT_FALSE(g.tajimaD.has_value());
}

TEST(DiversityReportTest, TextAndJson) {
  const network::SequenceSet set = Set({"AAAAA", "AAAAA", "AAAAT", "AATAT"});
  Grouping grouping;
  // A name's control bytes and line ends are escaped, never written raw.
  grouping.groups = {"Lake \"1\"", "River\x1B[2J\tbank\n"};
  grouping.memberCounts = {{{0, 1}}, {{0, 1}}, {{1, 1}}, {{1, 1}}};
  const Diversity d = ComputeDiversity(set, MissingRule::kReference, grouping);
  std::ostringstream text;
  WriteDiversityText(d, text);
  EXPECT_EQ(text.str(),
            "Distance rule: reference\n"
            "Sequences: 4\n"
            "Haplotypes: 3\n"
            "Sites compared: 5\n"
            "Segregating sites: 2\n"
            "Haplotype diversity: 0.833333 (variance 0.0494792, SD 0.222439)\n"
            "Mean pairwise differences: 1.16667 (variance 1.22788, SD 1.1081)\n"
            "Nucleotide diversity: 0.233333 per site (variance 0.0491152, SD 0.22162; 5 sites "
            "compared per pair)\n"
            "Tajima's D: 0.59158\n"
            "\n"
            "Group `Lake \"1\"`:\n"
            "  Sequences: 2\n"
            "  Haplotypes: 1\n"
            "  Sites compared: 5\n"
            "  Segregating sites: 0\n"
            "  Haplotype diversity: 0 (variance 0, SD 0)\n"
            "  Mean pairwise differences: 0 (variance 0, SD 0)\n"
            "  Nucleotide diversity: 0 per site (variance 0, SD 0; 5 sites compared per pair)\n"
            "  Tajima's D: none (needs 4 sequences and a segregating site)\n"
            "\n"
            "Group `River\\x1b[2J\\tbank\\n`:\n"
            "  Sequences: 2\n"
            "  Haplotypes: 2\n"
            "  Sites compared: 5\n"
            "  Segregating sites: 1\n"
            "  Haplotype diversity: 1 (variance 0.25, SD 0.5)\n"
            "  Mean pairwise differences: 1 (variance 2, SD 1.41421)\n"
            "  Nucleotide diversity: 0.2 per site (variance 0.08, SD 0.282843; 5 sites compared "
            "per pair)\n"
            "  Tajima's D: none (needs 4 sequences and a segregating site)\n");
  std::ostringstream json;
  WriteDiversityJson(d, json);
  const std::string out = json.str();
  EXPECT_EQ(out.substr(0, 40), "{\n  \"rule\": \"reference\",\n  \"all\": {\n    ");
  EXPECT_NE(out.find("\"mean_pairwise_differences\": 1.1666666666666667,"), std::string::npos);
  EXPECT_NE(out.find("\"group\": \"Lake \\\"1\\\"\""), std::string::npos);
  EXPECT_NE(out.find("\"tajima_d\": null"), std::string::npos);
  EXPECT_NE(out.find("\"tajima_terms\": {\"a1\": 1.8333333333333333, "), std::string::npos);
}

}  // namespace
}  // namespace vek::groups
