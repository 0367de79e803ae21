#include "sequences/reference_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek {
namespace {

struct RuleCase {
  std::size_t row;
  char own;
  char reference;
  char compared;
};

// Outside the reference, '-' and 'N' (either case) take the reference's
// character, itself in upper case; everything else is compared as it is,
// upper-cased. In the reference itself nothing is replaced.
constexpr RuleCase kRuleCases[] = {
    {1, 'A', 'C', 'A'}, {1, 'a', 'C', 'A'}, {1, '-', 'C', 'C'},  {1, 'N', 'C', 'C'},
    {1, 'n', 'C', 'C'}, {2, '-', 'g', 'G'}, {11, 'N', 't', 'T'}, {1, '-', 'N', 'N'},
    {1, 'N', '-', '-'}, {1, '?', 'C', '?'}, {1, 'R', 'C', 'R'},  {1, 'u', 'C', 'U'},
    {1, '.', 'C', '.'}, {0, '-', 'C', '-'}, {0, 'N', 'C', 'N'},  {0, 'n', 'C', 'N'},
    {0, 'a', 'a', 'A'}, {3, 'z', 'C', 'Z'}, {1, '@', 'C', '@'},  {1, '[', 'C', '['},
};

TEST(ReferenceRuleTest, EachCharacterAsCompared) {
  for (const RuleCase& c : kRuleCases) {
    EXPECT_EQ(UnderReferenceRule(c.own, c.reference, c.row), c.compared)
        << "own '" << c.own << "', reference '" << c.reference << "', row " << c.row;
  }
}

TEST(ReferenceRuleTest, UpperCaseTouchesOnlyLowerCaseLetters) {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : ch;
    EXPECT_EQ(UpperCase(ch), expected) << c;
  }
}

TEST(ReferenceRuleTest, RowsOverTheShortestLength) {
  const std::vector<std::string> rows = {"aCgTN", "n-GtA", "-NX", "ACGTAC"};
  EXPECT_EQ(ComparedColumns(rows), 3U);
  EXPECT_EQ(RowUnderReferenceRule(rows, 0), "ACG");
  EXPECT_EQ(RowUnderReferenceRule(rows, 1), "ACG");
  EXPECT_EQ(RowUnderReferenceRule(rows, 2), "ACX");
  EXPECT_EQ(RowUnderReferenceRule(rows, 3), "ACG");
  EXPECT_EQ(ComparedColumns(std::vector<std::string>{}), 0U);
  EXPECT_EQ(ComparedColumns(std::vector<std::string>{"AC", ""}), 0U);
}

}  // namespace
}  // namespace vek
