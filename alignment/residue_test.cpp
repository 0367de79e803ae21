#include "alignment/residue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/alignment_readers.h"

namespace vek::alignment {
namespace {

TEST(ResidueTest, IupacCodeOfEveryBaseSet) {
  // Bit set A 1, C 2, G 4, T 8 -> the IUPAC letter.
  const std::string expected = "ACMGRSVTWYHKDBN";
  for (BaseSet bases = 1; bases <= 15; ++bases) {
    EXPECT_EQ(IupacCode(bases), expected[bases - 1]) << "set " << bases;
  }
  EXPECT_EQ(IupacCode(0), '\0');
  EXPECT_EQ(IupacCode(16), '\0');
  EXPECT_EQ(IupacCode(8, true), 'U');
  EXPECT_EQ(IupacCode(9, true), 'W');
}

TEST(ResidueTest, Classes) {
  for (char c : std::string("ACGTU")) {
    EXPECT_TRUE(IsBase(c)) << c;
    EXPECT_FALSE(IsAmbiguityCode(c)) << c;
  }
  for (char c : std::string("RYSWKMBDHV")) {
    EXPECT_TRUE(IsAmbiguityCode(c)) << c;
    EXPECT_FALSE(IsBase(c)) << c;
  }
  for (char c : std::string("ACGTURYSWKMBDHVN?-")) EXPECT_TRUE(IsResidue(c)) << c;
  for (char c : std::string("acgtXEIOPQZ.*!0 >")) EXPECT_FALSE(IsResidue(c)) << c;
  EXPECT_FALSE(IsResidue('\0'));
  EXPECT_FALSE(IsAmbiguityCode('N'));
}

// Every byte at every place of a text longer than two blocks: the run ends
// at the first byte that is no residue, in a block looked at whole or in
// the tail; CheckResidues names that byte's site.
TEST(ResidueTest, RunOfResiduesEndsAtTheFirstOther) {
  constexpr std::size_t kLength = 37;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    for (std::size_t place = 0; place < kLength; ++place) {
      std::string text(kLength, 'A');
      for (std::size_t i = 0; i < kLength; i += 3) text[i] = "CG-N?T"[i % 6];
      text[place] = c;
      SCOPED_TRACE(std::to_string(b) + " at " + std::to_string(place));
      EXPECT_EQ(ResiduePrefixLength(text), IsResidue(c) ? kLength : place);
      Alignment alignment;
      alignment.sequences = {{"a", std::string(kLength, 'T'), 1}, {"b", text, 3}};
      if (IsResidue(c)) {
        EXPECT_NO_THROW(CheckResidues(alignment));
      } else {
        const AlignmentError error = vek::test::ErrorOf([&] { CheckResidues(alignment); });
        EXPECT_NE(std::string(error.what()).find(" at site " + std::to_string(place + 1) + " "),
                  std::string::npos)
            << error.what();
        EXPECT_EQ(error.line(), 3);
        EXPECT_EQ(error.sequence(), "b");
      }
    }
  }
  EXPECT_EQ(ResiduePrefixLength(""), 0U);
}

TEST(ResidueTest, UpperCaseChangesOnlyLetters) {
  EXPECT_EQ(UpperCase('a'), 'A');
  EXPECT_EQ(UpperCase('z'), 'Z');
  EXPECT_EQ(UpperCase('A'), 'A');
  EXPECT_EQ(UpperCase('-'), '-');
  EXPECT_EQ(UpperCase('?'), '?');
}

// The one check of the alphabet that every reader's result and every
// import pass through: the first fault, by sequence, site and line.
TEST(ResidueTest, CheckResiduesNamesTheFirstFault) {
  struct Case {
    std::vector<Sequence> sequences;
    const char* message;  ///< empty: accepted
    long line;
    const char* sequence;
  };
  const Case cases[] = {
      {{{"a", "ACGT-N?RYU", 1}, {"b", "", 3}}, "", 0, ""},
      {{{"a", "ACGT", 1}, {"b", "ACxT", 3}}, "`x` at site 3 is neither a base", 3, "b"},
      {{{"a", "AC.T", 1}, {"b", "AC!T", 3}}, "`.` at site 3 is neither a base", 1, "a"},
      {{{"a", std::string("AC\0T", 4), 2}}, "byte 0 at site 3 is neither a base", 2, "a"},
      {{{"a", "AC\tT", 2}}, "byte 9 at site 3 is neither a base", 2, "a"},
  };
  for (const Case& c : cases) {
    Alignment alignment;
    alignment.sequences = c.sequences;
    if (std::string(c.message).empty()) {
      EXPECT_NO_THROW(CheckResidues(alignment));
      continue;
    }
    try {
      CheckResidues(alignment);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const AlignmentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(error.line(), c.line) << error.what();
      EXPECT_EQ(error.sequence(), c.sequence) << error.what();
    }
  }
}

TEST(ResidueTest, EveryByteOfAFile) {
  // One alphabet for every reader: either case, X as N, nothing else.
  std::string read;
  for (int b = 0; b < 256; ++b) {
    char residue = ResidueOfByte(static_cast<char>(b));
    if (residue != '\0') read += std::string(1, static_cast<char>(b)) + residue + " ";
  }
  EXPECT_EQ(read,
            "-- ?? AA BB CC DD GG HH KK MM NN RR SS TT UU VV WW XN YY aA bB cC dD gG hH kK mM nN "
            "rR sS tT uU vV wW xN yY ");
}

}  // namespace
}  // namespace vek::alignment
