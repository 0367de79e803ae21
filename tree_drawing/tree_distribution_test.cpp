#include "tree_drawing/tree_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace vek {
namespace {

using test::Edges;

using test::MakeEdgeSet;

/// A sequence table holding `rows` and the figures a reader would leave:
/// usedLength is the shortest row's length.
struct Sequences {
  std::unique_ptr<SequenceTable> table = std::make_unique<SequenceTable>();
  RunFigures figures;

  explicit Sequences(const std::vector<std::string>& rows) {
    for (int r = 1; r <= kMaxSeqLimit; ++r) {
      for (int c = 1; c <= kMaxLenLimit; ++c) table->At(r, c) = ' ';
    }
    std::size_t shortest = rows.front().size();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        table->At(static_cast<int>(r + 1), static_cast<int>(c + 1)) =
            static_cast<unsigned char>(rows[r][c]);
      }
      shortest = std::min(shortest, rows[r].size());
    }
    figures.seqCount = static_cast<std::int16_t>(rows.size());
    figures.usedLength = static_cast<std::int16_t>(shortest);
  }
};

std::vector<int> UsedCounts(const MutationCounts& counts, const RunFigures& figures) {
  std::vector<int> used;
  for (int p = 1; p <= figures.usedLength; ++p) used.push_back(counts.At(p));
  return used;
}

TEST(CountTreeMutationsTest, CountsTheEdgesThatChangeEachPosition) {
  // The fourth row is longer: its extra characters lie beyond usedLength.
  Sequences sequences({"ACGTAC", "ACGTTC", "ACCTTC", "TCGTACGGG"});
  auto counts = std::make_unique<MutationCounts>();
  counts->At(3) = 9;  // left over from an earlier tree
  counts->At(7) = 4;  // beyond usedLength
  counts->At(kMaxLenLimit) = 5;

  CountTreeMutations(MakeEdgeSet({{1, 2}, {2, 3}, {1, 4}}), *sequences.table, sequences.figures,
                     *counts);

  EXPECT_EQ(UsedCounts(*counts, sequences.figures), (std::vector<int>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(counts->At(7), 0);
  EXPECT_EQ(counts->At(kMaxLenLimit), 0);

  // Another tree of the same sequences: 4 hangs from 2, which it differs
  // from at positions 1 and 5.
  CountTreeMutations(MakeEdgeSet({{1, 2}, {2, 3}, {2, 4}}), *sequences.table, sequences.figures,
                     *counts);
  EXPECT_EQ(UsedCounts(*counts, sequences.figures), (std::vector<int>{1, 0, 1, 0, 2, 0}));
}

TEST(CountTreeMutationsTest, TwoSequencesCountTheirDifferences) {
  Sequences sequences({"ACGTN-", "TCGANA"});
  MutationCounts counts;
  CountTreeMutations(MakeEdgeSet({{1, 2}}), *sequences.table, sequences.figures, counts);
  EXPECT_EQ(UsedCounts(counts, sequences.figures), (std::vector<int>{1, 0, 0, 1, 0, 1}));
}

int Distance(const SequenceTable& table, const RunFigures& figures, int a, int b) {
  int distance = 0;
  for (int p = 1; p <= figures.usedLength; ++p)
    distance += table.At(a, p) != table.At(b, p) ? 1 : 0;
  return distance;
}

TEST(CountTreeMutationsTest, CountsAddUpToTheTreesDistanceSumForAnyOrientation) {
  Sequences sequences({"ACGTACGTAA", "ACGTTCGTAA", "ACCTTCGAAA", "TCGTACGTAC", "TCGAACGTAC"});
  const std::vector<Edges> trees = {
      {{1, 2}, {2, 3}, {1, 4}, {4, 5}},
      {{1, 4}, {4, 5}, {5, 3}, {3, 2}},
      {{2, 1}, {3, 1}, {4, 1}, {5, 1}},  // the same star read child first
      {{1, 2}, {1, 3}, {1, 4}, {1, 5}},
  };
  std::vector<std::vector<int>> results;
  for (const Edges& tree : trees) {
    SCOPED_TRACE(::testing::PrintToString(tree));
    MutationCounts counts;
    CountTreeMutations(MakeEdgeSet(tree), *sequences.table, sequences.figures, counts);
    std::vector<int> used = UsedCounts(counts, sequences.figures);
    int distanceSum = 0;
    for (auto [a, b] : tree) distanceSum += Distance(*sequences.table, sequences.figures, a, b);
    EXPECT_EQ(std::accumulate(used.begin(), used.end(), 0), distanceSum);
    for (int count : used) {
      EXPECT_GE(count, 0);
      EXPECT_LE(count, sequences.figures.seqCount - 1);
    }
    results.push_back(used);
  }
  EXPECT_EQ(results[2], results[3]);
  // Position 6 agrees everywhere. Position 10 differs in 4 and 5 only: one
  // change where 5 hangs below 4 and 4 below 1, two where 5 leads on to 3
  // or where both join 1.
  EXPECT_EQ(results[0][5], 0);
  EXPECT_EQ(results[0][9], 1);
  EXPECT_EQ(results[1][9], 2);
  EXPECT_EQ(results[3][9], 2);
}

// Rows of every length from a few positions to the table's width, so that
// the counts are made in whole steps of many positions and in the positions
// left after them; twelve rows of few letters, random trees.
TEST(CountTreeMutationsTest, AgreesWithAPlainComparisonAtEveryLength) {
  std::mt19937 random(4711);
  for (const int length : {1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 898, 1499, kMaxLenLimit}) {
    for (const int seqCount : {2, 5, kMaxSeqLimit}) {
      SCOPED_TRACE(std::to_string(seqCount) + " rows of " + std::to_string(length));
      std::vector<std::string> rows;
      for (int r = 0; r < seqCount; ++r) {
        std::string row;
        for (int p = 0; p < length; ++p) {
          row += "AAACGT"[std::uniform_int_distribution<int>(0, 5)(random)];
        }
        rows.push_back(row);
      }
      Sequences sequences(rows);
      // A random tree: each sequence joins one of those before it, either
      // end first.
      Edges tree;
      for (int child = 2; child <= seqCount; ++child) {
        const int parent = std::uniform_int_distribution<int>(1, child - 1)(random);
        tree.emplace_back(child % 2 == 0 ? parent : child, child % 2 == 0 ? child : parent);
      }
      auto counts = std::make_unique<MutationCounts>();
      for (int p = 1; p <= kMaxLenLimit; ++p) counts->At(p) = 99;
      CountTreeMutations(MakeEdgeSet(tree), *sequences.table, sequences.figures, *counts);
      for (int p = 1; p <= kMaxLenLimit; ++p) {
        int expected = 0;
        if (p <= length) {
          for (auto [a, b] : tree) {
            const auto& rowA = rows[static_cast<std::size_t>(a - 1)];
            const auto& rowB = rows[static_cast<std::size_t>(b - 1)];
            if (rowA[static_cast<std::size_t>(p - 1)] != rowB[static_cast<std::size_t>(p - 1)]) {
              ++expected;
            }
          }
        }
        ASSERT_EQ(counts->At(p), expected) << "position " << p;
      }
    }
  }
}

}  // namespace
}  // namespace vek
