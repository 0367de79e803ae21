#include "network/distances/comparable_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "network/distances/encoded_sequences.h"
#include "network/execution/worker_team.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

/// Whether rows a and b have a column where both hold a base, column by column.
bool ShareABase(const std::vector<std::string>& rows, std::size_t a, std::size_t b) {
  std::size_t columns = rows[0].size();
  for (const auto& row : rows) columns = std::min(columns, row.size());
  for (std::size_t c = 0; c < columns; ++c) {
    const auto upper = [](char x) { return static_cast<char>(x & ~0x20); };
    if (IsDeterminedBase(upper(rows[a][c])) && IsDeterminedBase(upper(rows[b][c]))) return true;
  }
  return false;
}

struct Case {
  const char* name;
  std::vector<std::string> rows;
  std::vector<SequencePair> uncomparable;  // every such pair
  std::vector<std::uint32_t> empty;
  bool joined;
};

TEST(ComparablePairsTest, SmallCases) {
  const std::vector<Case> cases{
      {"every pair shares a base", {"ACGT", "ACNT", "NCGA", "A--T"}, {}, {}, true},
      {"an all-missing sequence", {"ACGT", "NN-?", "ACGA"}, {{0, 1}, {1, 2}}, {1}, false},
      {"disjoint halves bridged by a third", {"ACNN", "NNGT", "ACGT"}, {{0, 1}}, {}, true},
      {"disjoint halves alone", {"ACNN", "NNGT"}, {{0, 1}}, {}, false},
      {"two parts", {"ACNN", "AGNN", "NNGT", "NNGA"}, {{0, 2}, {0, 3}, {1, 2}, {1, 3}}, {}, false},
      {"a shared column where nothing varies", {"ANNC", "ANGN", "NTGN"}, {{0, 2}}, {}, true},
      {"lower case and U", {"acnn", "nnut", "nnnu"}, {{0, 1}, {0, 2}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerTeam team(2);
    const ComparablePairs pairs(c.rows, team);
    EXPECT_EQ(pairs.uncomparable(), c.uncomparable.size());
    EXPECT_EQ(pairs.firstPairs(), c.uncomparable);
    EXPECT_EQ(pairs.empty(), c.empty);
    EXPECT_EQ(pairs.unjoined() == pairs.count(), c.joined);
    for (std::uint32_t a = 0; a < c.rows.size(); ++a) {
      for (std::uint32_t b = a + 1; b < c.rows.size(); ++b) {
        const bool listed = std::find(c.uncomparable.begin(), c.uncomparable.end(),
                                      SequencePair{a, b}) != c.uncomparable.end();
        EXPECT_EQ(pairs.Comparable(a, b), !listed) << a << "-" << b;
        EXPECT_EQ(pairs.Comparable(b, a), !listed) << b << "-" << a;
      }
    }
  }
}

TEST(ComparablePairsTest, EqualTheDirectCheckOnRandomRows) {
  std::mt19937_64 random(23);
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = 2 + static_cast<std::size_t>(round % 40);
    const std::size_t length = 1 + static_cast<std::size_t>(round % 7) * 23;
    // Mostly missing, so that many pairs share nothing.
    const auto rows = test::RandomRows(random, n, length, round % 2 == 0 ? "ANNNN-" : "ACNNN?");
    WorkerTeam team(1 + round % 3);
    const ComparablePairs pairs(rows, team);
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<SequencePair> expected;
    std::vector<std::uint32_t> root(n);
    for (std::uint32_t i = 0; i < n; ++i) root[i] = i;
    auto find = [&](std::uint32_t x) {
      while (root[x] != x) x = root[x];
      return x;
    };
    for (std::uint32_t a = 0; a < n; ++a) {
      for (std::uint32_t b = a + 1; b < n; ++b) {
        const bool share = ShareABase(rows, a, b);
        ASSERT_EQ(pairs.Comparable(a, b), share) << a << "-" << b;
        if (!share) {
          expected.push_back({a, b});
        } else {
          root[find(a)] = find(b);
        }
      }
    }
    EXPECT_EQ(pairs.uncomparable(), expected.size());
    expected.resize(std::min(expected.size(), ComparablePairs::kFirstPairs));
    EXPECT_EQ(pairs.firstPairs(), expected);
    std::size_t unjoined = n;
    for (std::uint32_t r = 0; r < n && pairs.core() < n; ++r) {
      if (find(r) != find(static_cast<std::uint32_t>(pairs.core()))) {
        unjoined = r;
        break;
      }
    }
    if (pairs.core() == n) unjoined = 0;
    EXPECT_EQ(pairs.unjoined(), unjoined);
    for (std::uint32_t r = 0; r < n; ++r) {
      const bool flagged = std::any_of(rows.begin(), rows.end(), [&](const std::string& other) {
        const auto o = static_cast<std::size_t>(&other - rows.data());
        return o != r && !ShareABase(rows, r, o);
      });
      EXPECT_EQ(pairs.Flagged(r), flagged) << r;
    }
  }
}

TEST(ComparablePairsTest, SubsetKeepsThePlanesOfTheRowsKept) {
  WorkerTeam team(1);
  const std::vector<std::string> rows{"ACNN", "ACGT", "NNGT", "NNNA"};
  const ComparablePairs pairs(rows, team);
  const std::vector<std::uint32_t> keep{3, 0, 2};
  const ComparablePairs subset = pairs.Subset(keep);
  ASSERT_EQ(subset.count(), 3U);
  for (std::size_t i = 0; i < keep.size(); ++i) {
    EXPECT_EQ(subset.Flagged(i), pairs.Flagged(keep[i]));
    for (std::size_t j = 0; j < keep.size(); ++j) {
      if (i != j) {
        EXPECT_EQ(subset.Comparable(i, j), pairs.Comparable(keep[i], keep[j]));
      }
    }
  }
  EXPECT_FALSE(subset.Comparable(0, 1));  // NNNA and ACNN
  EXPECT_TRUE(subset.Comparable(0, 2));   // NNNA and NNGT
}

}  // namespace
}  // namespace vek::network
