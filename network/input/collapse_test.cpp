#include "network/input/collapse.h"

#include <gtest/gtest.h>

namespace vek::network {
namespace {

TEST(CollapseTest, MergesUnderTheProgramsRuleKeepingEveryName) {
  SequenceSet set;
  // Row 3 differs from row 1 only where it has N or -, row 4 from row 2
  // only in case; row 5 has an N where the reference has C: identical too.
  set.rows = {"ACGT", "ACGA", "AN-T", "acga", "ANGT", "TCGT"};
  set.names = {{"r"}, {"b"}, {"c"}, {"d", "d2"}, {"e"}, {"f"}};
  std::size_t merged = 0;
  const SequenceSet out = CollapseIdentical(set, merged);
  EXPECT_EQ(merged, 3U);
  EXPECT_EQ(out.rows, (std::vector<std::string>{"ACGT", "ACGA", "TCGT"}));
  EXPECT_EQ(out.names,
            (std::vector<std::vector<std::string>>{{"r", "c", "e"}, {"b", "d", "d2"}, {"f"}}));
}

TEST(CollapseTest, ComparesOnlyTheShortestLengthAndNInTheReferenceIsALetter) {
  SequenceSet set;
  set.rows = {"NCGT", "ACGTTT", "NCGTAA", "NCG"};
  set.names = {{"1"}, {"2"}, {"3"}, {"4"}};
  std::size_t merged = 0;
  const SequenceSet out = CollapseIdentical(set, merged);
  // Over 3 columns: 2 is ACG (A against the reference's N), 3 and 4 are NCG.
  EXPECT_EQ(out.names, (std::vector<std::vector<std::string>>{{"1", "3", "4"}, {"2"}}));
  EXPECT_EQ(merged, 2U);
}

}  // namespace
}  // namespace vek::network
