// The pairwise placement: its rules on small cases, and the indexed search
// against a plain scan of every haplotype on random rows.
#include "groups/pairwise_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/plain_pairwise_placement.h"

namespace vek::groups {
namespace {

using Rows = std::vector<std::size_t>;
using test::PlainPairwisePlacement;
constexpr char kMissing = '.';

TEST(PairwisePlacementTest, AFitDiffersNowhereBothHoldABaseAndSharesOne) {
  struct Case {
    const char* profile;
    const char* row;
    bool fits;
  };
  for (const Case& c :
       {Case{"ACGT", "ACGT", true}, Case{"ACGT", "AC.T", true}, Case{"AC..", "A.G.", true},
        Case{"ACGT", "ACGA", false}, Case{"AC.T", "..GA", false}, Case{"AC..", "..GT", false},
        Case{"....", "....", false}}) {
    EXPECT_EQ(FitsProfile(c.profile, c.row, kMissing), c.fits) << c.profile << " " << c.row;
  }
}

TEST(PairwisePlacementTest, TheRulesOnSmallCases) {
  struct Case {
    const char* title;
    std::vector<std::string> rows;
    std::vector<std::uint64_t> samples;
    Rows haplotypeOf;
    std::size_t multipleFits;
  };
  const std::vector<Case> cases = {
      {"two that differ where both hold a base stay apart; the one between joins the larger",
       {"ACGTACGT", "ACGT.CGT", "ACGTTCGT"},
       {1, 1, 2},
       {0, 1, 1},
       1},
      {"equal samples: the first", {"AC", "AG", "A."}, {1, 1, 1}, {0, 1, 0}, 1},
      {"more samples win over the first", {"AC", "AG", "A."}, {1, 3, 1}, {0, 1, 1}, 1},
      {"fewest missing cells are placed first", {"AAAA", "A...", "AC.C"}, {1, 1, 5}, {0, 1, 1}, 1},
      {"a row without a base stays alone", {"AC", "..", ".."}, {1, 1, 1}, {0, 1, 2}, 0},
      {"sharing no base is no fit", {"AC..", "..GT"}, {1, 1}, {0, 1}, 0},
      {"a complete row bridges both halves", {"ACGT", "AC..", "..GT"}, {1, 1, 1}, {0, 0, 0}, 0},
      {"the profile holds the bases of the rows joined",
       {"AC..", "A.G.", ".CC."},
       {1, 1, 1},
       {0, 0, 1},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const PairwisePlacement placement = PlaceUnderPairwiseRule(c.rows, c.samples, kMissing);
    EXPECT_EQ(placement.haplotypeOf, c.haplotypeOf);
    EXPECT_EQ(placement.multipleFits.size(), c.multipleFits);
    for (std::size_t h = 0; h < placement.seedOf.size(); ++h)
      EXPECT_EQ(placement.haplotypeOf[placement.seedOf[h]], h);
  }
}

TEST(PairwisePlacementTest, IndexAgreesWithAPlainScanAndKeepsMembersAlike) {
  std::mt19937_64 random(20261225);
  static const char kBases[] = "ACGT";
  for (const std::size_t length : {5UL, 40UL, 300UL}) {
    for (int trial = 0; trial < 20; ++trial) {
      // Few distinct bases per column, so that many rows fit several.
      std::vector<std::string> seeds(1 + random() % 6, std::string(length, 'A'));
      for (std::string& seed : seeds) {
        for (char& c : seed) c = random() % 8 == 0 ? kBases[random() % 4] : 'A';
      }
      std::vector<std::string> rows;
      std::vector<std::uint64_t> samples;
      for (std::size_t k = 0; k < 60; ++k) {
        std::string row = seeds[random() % seeds.size()];
        const std::size_t gaps = random() % 3;
        if (gaps == 1) {
          for (char& c : row) c = random() % 3 == 0 ? kMissing : c;
        } else if (gaps == 2) {
          std::fill_n(row.begin(), random() % length, kMissing);
        }
        if (std::find(rows.begin(), rows.end(), row) != rows.end()) continue;
        rows.push_back(row);
        samples.push_back(1 + random() % 3);
      }
      const PairwisePlacement indexed = PlaceUnderPairwiseRule(rows, samples, kMissing);
      const PairwisePlacement plain = PlainPairwisePlacement(rows, samples, kMissing);
      ASSERT_EQ(indexed.haplotypeOf, plain.haplotypeOf) << length << " " << trial;
      ASSERT_EQ(indexed.seedOf, plain.seedOf);
      ASSERT_EQ(indexed.multipleFits.size(), plain.multipleFits.size());
      for (std::size_t a = 0; a < rows.size(); ++a) {
        for (std::size_t b = a + 1; b < rows.size(); ++b) {
          if (indexed.haplotypeOf[a] != indexed.haplotypeOf[b]) continue;
          for (std::size_t c = 0; c < length; ++c) {
            ASSERT_TRUE(rows[a][c] == kMissing || rows[b][c] == kMissing ||
                        rows[a][c] == rows[b][c])
                << "rows " << a << " and " << b << " of one haplotype differ at " << c;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vek::groups
