#include "alignment/complete_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::alignment {
namespace {

using Columns = std::vector<std::size_t>;

TEST(CompleteColumnsTest, EveryKindOfMissingCellDropsItsColumn) {
  struct Case {
    const char* title;
    std::vector<std::string> rows;
    Columns expected;
  };
  const std::vector<Case> cases = {
      {"all bases, either case, U among them", {"ACGU", "acgt", "TTTT"}, {0, 1, 2, 3}},
      {"a gap in one row", {"ACGT", "A-GT", "ACGT"}, {0, 2, 3}},
      {"N and ? anywhere, the first row too", {"NCGT", "AC?T", "ACGT"}, {1, 3}},
      {"ambiguity codes", {"ACGTA", "RCGTA", "AYSWA"}, {4}},
      {"n in lower case is no base", {"ACGT", "ACnT"}, {0, 1, 3}},
      {"over the shortest row", {"ACGTAC", "ACG", "ACGTA"}, {0, 1, 2}},
      {"nothing left", {"A-", "NC"}, {}},
      {"no rows", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(CompleteColumns(c.rows), c.expected);
  }
}

TEST(CompleteColumnsTest, KeepColumnsCutsEveryRowAlike) {
  std::vector<std::string> rows = {"ACGTAC", "A-GTNC", "TCCTA"};
  const Columns kept = CompleteColumns(rows);
  EXPECT_EQ(ColumnsLeftOut(kept, 6), (Columns{1, 4, 5}));
  KeepColumns(rows, kept);
  EXPECT_EQ(rows, (std::vector<std::string>{"AGT", "AGT", "TCT"}));
  EXPECT_EQ(CompleteDeletionNote(6, {2, 5, 6}),
            "complete deletion: kept 3 of 6 columns; dropped 3 columns where some sequence has a "
            "gap, N, ? or an ambiguity code (2, 5-6)");
}

}  // namespace
}  // namespace vek::alignment
