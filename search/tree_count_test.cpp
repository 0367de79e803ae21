#include "search/tree_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "search/tree_list.h"
#include "search/tree_search.h"

namespace vek {
namespace {

/// Distances given pair by pair: (2,1), (3,1), (3,2), (4,1) ...
DistanceMatrix MatrixOf(int seqCount, const std::vector<int>& byPair) {
  DistanceMatrix matrix;
  std::size_t next = 0;
  for (int k = 2; k <= seqCount; ++k) {
    for (int j = 1; j < k; ++j) {
      const auto d = static_cast<std::int16_t>(byPair.at(next++));
      matrix.At(k, j) = d;
      matrix.At(j, k) = d;
    }
  }
  return matrix;
}

/// What the search lists, counted by listing it.
std::int64_t Listed(const DistanceMatrix& matrix, int seqCount) {
  std::int16_t bound = 32767;
  TreeList trees;
  SearchMinimalTrees(matrix, seqCount, bound, trees);
  return trees.size();
}

std::int64_t Power(std::int64_t base, int exponent) {
  std::int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

TEST(CountMinimalTreesTest, CountsKnownFamilies) {
  struct CountCase {
    std::string label;
    int seqCount;
    std::vector<int> distances;
    std::int64_t expected;
  };
  std::vector<CountCase> cases = {
      {"no pair", 1, {}, 0},
      {"two sequences", 2, {7}, 1},
      {"three at 4, 2, 5", 3, {4, 2, 5}, 1},
      // A triangle of 1s leaves its third pair out of every tree; 4 then
      // joins at 2 in three ways.
      {"a triangle, then a tie of three", 4, {1, 1, 1, 2, 2, 2}, 9},
      // Two pairs at 1 make {1,2} and {3,4}; the four pairs at 2 between
      // them are a group of two components joined four ways.
      {"two components joined by four pairs", 4, {1, 2, 2, 2, 2, 1}, 4},
      // Two groups in the class of 1: the pair 1-2 and the triangle 3-4-5
      // (three trees); the six pairs at 5 between them join them six ways.
      {"a class of two groups", 5, {1, 5, 5, 5, 5, 1, 5, 5, 1, 1}, 18},
  };
  for (int n = 2; n <= kMaxSeqLimit; ++n) {
    cases.push_back({std::to_string(n) + " equidistant", n,
                     std::vector<int>(static_cast<std::size_t>(n * (n - 1) / 2), 3),
                     Power(n, n - 2)});
  }
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.label);
    const DistanceMatrix matrix = MatrixOf(c.seqCount, c.distances);
    EXPECT_EQ(CountMinimalTrees(matrix, c.seqCount), c.expected);
    if (c.expected < 200000) {
      EXPECT_EQ(Listed(matrix, c.seqCount), c.expected);
    }
  }
}

// Random distances from a few values, so that ties of every shape abound:
// the count must be the length of the full listing.
TEST(CountMinimalTreesTest, AgreesWithTheListingOnRandomTiedDistances) {
  std::mt19937 random(1234);
  std::int64_t multiTree = 0;
  int cases = 0;
  for (int seqCount = 2; seqCount <= kMaxSeqLimit; ++seqCount) {
    const int count = seqCount <= 8 ? 300 : 25;
    for (int i = 0; i < count; ++i, ++cases) {
      const int pairCount = seqCount * (seqCount - 1) / 2;
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      // Mostly one to four values; for the larger counts a few more, so that
      // the listings stay small enough to make.
      const int spread = seqCount >= 9 ? 3 + kind % 4 : kind < 4 ? kind + 1 : kind < 8 ? 6 : 1500;
      std::uniform_int_distribution<int> value(1, spread);
      std::vector<int> distances;
      distances.reserve(static_cast<std::size_t>(pairCount));
      for (int p = 0; p < pairCount; ++p) distances.push_back(value(random));
      const DistanceMatrix matrix = MatrixOf(seqCount, distances);
      const std::int64_t counted = CountMinimalTrees(matrix, seqCount);
      if (counted > 3000000) continue;  // too many to list in a unit test
      ASSERT_EQ(counted, Listed(matrix, seqCount))
          << "case " << cases << ", " << seqCount << " sequences";
      if (counted > 1) ++multiTree;
    }
  }
  // Ties must have made many lists of more than one tree.
  EXPECT_GT(multiTree, cases / 2);
}

// The search counts before it lists: a list that cannot fit in the bound
// ends with the memory-exhausted error while nothing of it is obtained.
TEST(CountMinimalTreesTest, SearchEndsBeforeListingWhatCannotFit) {
  struct FitCase {
    std::string label;
    int seqCount;
    std::int64_t limit;
    bool fits;
  };
  const std::vector<FitCase> cases = {
      {"sixteen trees in their exact room", 4, TreeList::ReservedBytesFor(16), true},
      {"sixteen trees in a byte less", 4, TreeList::ReservedBytesFor(16) - 1, false},
      {"12^10 trees in a gigabyte", kMaxSeqLimit, std::int64_t{1} << 30, false},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.label);
    const DistanceMatrix matrix =
        MatrixOf(c.seqCount,
                 std::vector<int>(static_cast<std::size_t>(c.seqCount * (c.seqCount - 1) / 2), 2));
    TreeList trees;
    trees.SetMemoryLimit(c.limit);
    std::int16_t minimalSum = 32767;
    if (c.fits) {
      SearchMinimalTrees(matrix, c.seqCount, minimalSum, trees);
      EXPECT_EQ(trees.size(), CountMinimalTrees(matrix, c.seqCount));
      continue;
    }
    try {
      SearchMinimalTrees(matrix, c.seqCount, minimalSum, trees);
      ADD_FAILURE() << "no FatalError";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), kMemoryExhausted);
    }
    EXPECT_TRUE(trees.empty());
    EXPECT_EQ(trees.reservedBytes(), 0);
  }
}

}  // namespace
}  // namespace vek
