#include "search/distance_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/results_file.h"
#include "sequences/sequence_table.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

/// A table holding `rows` (row 1 first), blank-filled beyond each row as the
/// reader leaves it.
struct Fixture {
  SequenceTable table;
  RunFigures figures;

  Fixture(const std::vector<std::string>& rows, int usedLength) {
    for (int r = 1; r <= kMaxSeqLimit; ++r) {
      for (int p = 1; p <= kMaxLenLimit; ++p) table.At(r, p) = ' ';
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t p = 0; p < rows[r].size(); ++p) {
        table.At(static_cast<int>(r + 1), static_cast<int>(p + 1)) =
            static_cast<unsigned char>(rows[r][p]);
      }
    }
    figures.seqCount = static_cast<std::int16_t>(rows.size());
    figures.usedLength = static_cast<std::int16_t>(usedLength);
  }
};

struct DistanceRun {
  bool proceeds = false;
  std::int16_t minimalSum = -1;
  std::string bytes;
};

DistanceRun ComputeAndWrite(const Fixture& fixture) {
  DistanceRun run;
  test::ScratchDir dir;
  DistanceMatrix distances;
  const DistanceOutcome outcome = ComputeDistances(fixture.table, fixture.figures, distances);
  run.proceeds = !outcome.zeroPair.has_value();
  run.minimalSum = outcome.bound;
  run.bytes = test::CaptureResults(dir, [&](ResultsFile& results) {
    if (outcome.zeroPair) {
      WriteZeroDistance(*outcome.zeroPair, results);
    } else {
      WriteDistanceArray(distances, fixture.figures, results);
    }
  });
  return run;
}

std::string Block(std::initializer_list<std::string> matrixLines) {
  std::string text =
      test::Crlf({"Results based on the tree structures:", "", "    Sequence distance array:", ""});
  for (const auto& line : matrixLines) text += line + "\r\n";
  return text + "\r\n";
}

TEST(DistanceMatrixTest, WritesTheWholeCornerAndTheBound) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int usedLength;
    std::string block;
    int minimalSum;
  };
  const std::string a1500(1500, 'A');
  std::string c1234 = a1500;
  for (int p = 0; p < 1234; ++p) c1234[static_cast<std::size_t>(p)] = 'C';
  std::string g = a1500;
  for (auto& ch : g) ch = 'G';
  const std::vector<Case> cases = {
      {"two at distance 3", {"ACGTAC", "ACTTGG"}, 6, Block({"0\t3", "3\t0"}), 3},
      {"three at 4, 2, 5",
       {"AAAAAAAA", "CCCCAAAA", "GAAAGAAA"},
       8,
       Block({"0\t4\t2", "4\t0\t5", "2\t5\t0"}),
       10},
      // The road of one run: vek.chr.
      {"four of vek.chr",
       {"ACGTAC", "ACGTTC", "ACCTTC", "TCGTAC"},
       6,
       Block({"0\t1\t2\t1", "1\t0\t1\t2", "2\t1\t0\t3", "1\t2\t3\t0"}),
       9},
      // Positions after usedLength are not compared, blanks beyond a short
      // row included.
      {"beyond usedLength",
       {"ACGTTTTT", "ACGAT", "TCGT"},
       4,
       Block({"0\t1\t1", "1\t0\t2", "1\t2\t0"}),
       4},
      {"four-digit entries",
       {a1500, c1234, g},
       1500,
       Block({"0\t1234\t1500", "1234\t0\t1500", "1500\t1500\t0"}),
       3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DistanceRun run = ComputeAndWrite(Fixture(c.rows, c.usedLength));
    EXPECT_TRUE(run.proceeds);
    EXPECT_EQ(run.bytes, c.block);
    EXPECT_EQ(run.minimalSum, c.minimalSum);
  }
}

TEST(DistanceMatrixTest, TwelveSequencesAtMostApartGiveTheLargestBound) {
  std::vector<std::string> rows;
  rows.reserve(kMaxSeqLimit);
  for (int r = 0; r < kMaxSeqLimit; ++r) rows.emplace_back(1500, static_cast<char>('A' + r));
  Fixture fixture(rows, 1500);
  DistanceMatrix distances;
  const DistanceOutcome outcome = ComputeDistances(fixture.table, fixture.figures, distances);
  EXPECT_FALSE(outcome.zeroPair.has_value());
  EXPECT_EQ(outcome.bound, 16500);
  for (int a = 1; a <= kMaxSeqLimit; ++a) {
    for (int b = 1; b <= kMaxSeqLimit; ++b) EXPECT_EQ(distances.At(a, b), a == b ? 0 : 1500);
  }
}

TEST(DistanceMatrixTest, StopsAtTheFirstPairWithoutDifference) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int usedLength;
    std::string line;
  };
  const std::vector<Case> cases = {
      // (4,2) is equal too, but (3,1) comes first.
      {"third equals first, fourth second",
       {"ACGT", "ACGA", "ACGT", "ACGA"},
       4,
       "Distance [3,1] = 0. Program halted."},
      {"nothing compared", {"ACGT", "TTTT", "GGGG"}, 0, "Distance [2,1] = 0. Program halted."},
      {"differ after usedLength only",
       {"ACGT", "TCGA", "ACGTT", "TTTT"},
       4,
       "Distance [3,1] = 0. Program halted."},
      {"last pair",
       {"AAA", "CCC", "GGG", "AAT", "AAC", "AAG", "TTT", "TTA", "TTC", "TTG", "CCA", "CCA"},
       3,
       "Distance [12,11] = 0. Program halted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DistanceRun run = ComputeAndWrite(Fixture(c.rows, c.usedLength));
    EXPECT_FALSE(run.proceeds);
    EXPECT_EQ(run.bytes, test::Crlf({c.line}));
  }
}

}  // namespace
}  // namespace vek
