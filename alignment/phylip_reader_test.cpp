#include "alignment/phylip_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alignment/residue.h"
#include "tests/support/alignment_readers.h"
#include "tests/support/param_names.h"

namespace vek::alignment {
namespace {

using Rows = vek::test::AlignmentRows;
using vek::test::RowsOf;

struct ReadCase {
  const char* title;
  const char* text;
  Rows rows;
  const char* format;  ///< the reading that was taken
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }

class PhylipReadsTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PhylipReadsTest, AsExpected) {
  const ReadCase& c = GetParam();
  Alignment alignment = ReadPhylip(c.text, PhylipNames::kAny, PhylipLayout::kAny);
  EXPECT_EQ(RowsOf(alignment), c.rows);
  EXPECT_EQ(alignment.format, c.format);
  EXPECT_TRUE(alignment.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Readings, PhylipReadsTest,
    ::testing::Values(
        ReadCase{"strict names touching the bases",
                 "2 6\nPan_trogloACGTTC\nHomo sapieacgtac\n",
                 {{"Pan_troglo", "ACGTTC"}, {"Homo sapie", "ACGTAC"}},
                 "phylip-strict-sequential"},
        ReadCase{"strict names of ten letters, UTF-8 ones among them",
                 "2 6\n\xC3\x85ngstr\xC3\xB6m \xC3\xA9"
                 "ACGTTC\nHomo sapieacgtac\n",
                 {{"\xC3\x85ngstr\xC3\xB6m \xC3\xA9", "ACGTTC"}, {"Homo sapie", "ACGTAC"}},
                 "phylip-strict-sequential"},
        ReadCase{"strict names with blanks",
                 "2 6\nHomo sap  ACGTAC\nPan       ACG TTC\n",
                 {{"Homo sap", "ACGTAC"}, {"Pan", "ACGTTC"}},
                 "phylip-strict-sequential"},
        ReadCase{"relaxed long names",
                 "2 4\r\nBradyrhizobium_japonicum  ACGT\r\nB  AC-T\r\n",
                 {{"Bradyrhizobium_japonicum", "ACGT"}, {"B", "AC-T"}},
                 "phylip-relaxed-sequential"},
        ReadCase{"wrapped sequential, names alone on their lines, digits passed over",
                 "  2   12\n\nhuman\nACGTAC     6\nGTACGT    12\n\nchimp\nACGTAC GTACGA\n",
                 {{"human", "ACGTACGTACGT"}, {"chimp", "ACGTACGTACGA"}},
                 "phylip-strict-sequential"},
        ReadCase{"a ten-character name with a blank alone on its line",
                 "2 4\nce macaque\nACGT\ns monkey  \nACGA\n",
                 {{"ce macaque", "ACGT"}, {"s monkey", "ACGA"}},
                 "phylip-strict-sequential"},
        ReadCase{"interleaved",
                 "3 8\nalpha ACGT\nbeta  ACGA\ngamma AC-A\n\nTTTT\nTTTA\nTT?A\n",
                 {{"alpha", "ACGTTTTT"}, {"beta", "ACGATTTA"}, {"gamma", "AC-ATT?A"}},
                 "phylip-relaxed-interleaved"},
        ReadCase{"interleaved without blank lines between blocks",
                 "2 6\nx1        AC\nx2        AG\nGT\nGT\nTT\nTA\n",
                 {{"x1", "ACGTTT"}, {"x2", "AGGTTA"}},
                 "phylip-strict-interleaved"},
        ReadCase{"dots repeat the first sequence",
                 "2 4\na ACGT\nb .G.A\n",
                 {{"a", "ACGT"}, {"b", "AGGA"}},
                 "phylip-relaxed-sequential"}),
    [](const ::testing::TestParamInfo<ReadCase>& param) {
      return vek::test::TestNameOf(param.param.title);
    });

TEST(PhylipReaderTest, TextAfterTheLastSequenceIsPassedOverWithAWarning) {
  Alignment alignment = ReadPhylip("2 4\nhuman\nACGT\nchimp\nACGA\n\n  1 4\nx\nAAAA\n",
                                   PhylipNames::kAny, PhylipLayout::kAny);
  EXPECT_EQ(RowsOf(alignment), (Rows{{"human", "ACGT"}, {"chimp", "ACGA"}}));
  ASSERT_EQ(alignment.warnings.size(), 1U);
  EXPECT_NE(alignment.warnings[0].find("line 7"), std::string::npos) << alignment.warnings[0];
  EXPECT_EQ(alignment.sequences[1].line, 4);
}

TEST(PhylipReaderTest, TwoCleanReadingsThatDifferAskForTheFormat) {
  // Sequential: x = ACCG, T = GAAA; interleaved: x = ACTG, C = GAAA.
  const char* text = "2 4\nx AC\nC G\nT G\nAAA\n";
  try {
    ReadPhylip(text, PhylipNames::kAny, PhylipLayout::kAny);
    FAIL() << "no error";
  } catch (const AlignmentError& error) {
    std::string message = error.what();
    EXPECT_NE(message.find("--input-format"), std::string::npos) << message;
    EXPECT_NE(message.find("phylip-relaxed-sequential"), std::string::npos) << message;
    EXPECT_NE(message.find("phylip-relaxed-interleaved"), std::string::npos) << message;
  }
  EXPECT_EQ(RowsOf(ReadPhylip(text, PhylipNames::kAny, PhylipLayout::kSequential)),
            (Rows{{"x", "ACCG"}, {"T", "GAAA"}}));
  EXPECT_EQ(RowsOf(ReadPhylip(text, PhylipNames::kRelaxed, PhylipLayout::kInterleaved)),
            (Rows{{"x", "ACTG"}, {"C", "GAAA"}}));
}

struct ErrorCase {
  const char* title;
  const char* text;
  PhylipNames names;
  PhylipLayout layout;
  const char* message;  ///< a part of the message
  long line;
  long column;
  const char* sequence;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.title; }

class PhylipRefusesTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PhylipRefusesTest, WithPlaceAndSequence) {
  const ErrorCase& c = GetParam();
  try {
    ReadPhylip(c.text, c.names, c.layout);
    FAIL() << "no error";
  } catch (const AlignmentError& error) {
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    EXPECT_EQ(error.line(), c.line) << error.what();
    EXPECT_EQ(error.column(), c.column) << error.what();
    EXPECT_EQ(error.sequence(), c.sequence) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, PhylipRefusesTest,
    ::testing::Values(
        ErrorCase{"fewer sequences than the header", "3 4\na ACGT\nb ACGA\n", PhylipNames::kRelaxed,
                  PhylipLayout::kSequential, "the header gives 3 sequences, the file holds 2", 3, 0,
                  ""},
        ErrorCase{"a short sequence", "2 6\na ACGTAC\nb ACGA\n", PhylipNames::kRelaxed,
                  PhylipLayout::kSequential, "the file ends after 4 of the header's 6 sites", 3, 0,
                  "b"},
        ErrorCase{"a long sequence", "2 4\na ACGT\nb ACGAT\n", PhylipNames::kRelaxed,
                  PhylipLayout::kSequential, "longer than the header's 4 sites", 3, 7, "b"},
        ErrorCase{"a bad character", "2 4\nalpha     ACGT\nbeta      AEGT\n", PhylipNames::kStrict,
                  PhylipLayout::kSequential,
                  "`E` at site 2 is neither a base, an IUPAC code, N, ? nor a gap", 3, 12, "beta"},
        ErrorCase{"a header with options", "5 855 I\nhuman\n", PhylipNames::kAny,
                  PhylipLayout::kAny, "the header holds `I`", 1, 7, ""},
        ErrorCase{"no header", "a ACGT\n", PhylipNames::kStrict, PhylipLayout::kSequential,
                  "the header does not begin with the number of sequences", 1, 1, ""},
        ErrorCase{"a dot in the first sequence", "2 2\na A.\nb AA\n", PhylipNames::kRelaxed,
                  PhylipLayout::kSequential, "`.` at site 2 of the first sequence", 2, 0, "a"},
        ErrorCase{"an interleaved file that ends early", "2 6\na ACGT\nb ACGT\nAA\n",
                  PhylipNames::kRelaxed, PhylipLayout::kInterleaved,
                  "the file ends after 4 of the header's 6 sites", 4, 0, "b"},
        ErrorCase{"the furthest failure of all readings", "2 4\nalpha ACGT\nbeta  AC!T\n",
                  PhylipNames::kAny, PhylipLayout::kAny, "(read as phylip-", 3, 9, "beta"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) {
      return vek::test::TestNameOf(param.param.title);
    });

// Every byte but a line end at every place of a row longer than the runs
// the reader takes whole, with the header's length the row's and one less:
// a residue is read in upper case, `.` as the first row's, a blank or a
// digit passed over; any other byte is refused at its place, and a residue
// beyond the header's length at its own.
TEST(PhylipReaderTest, EveryByteAtEveryPlaceOfALongRow) {
  const std::string first = "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT";
  const std::string second = "TTGCAacgtnNxX-?RYACGTACGTACGTACGTACGTACG";
  for (const std::size_t length : {second.size(), second.size() - 1}) {
    const std::string head = std::to_string(2) + " " + std::to_string(length) + "\na " +
                             first.substr(0, length) + "\nb ";
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      if (c == '\n' || c == '\r') continue;
      for (std::size_t place = 0; place < second.size(); ++place) {
        std::string row = second;
        row[place] = c;
        SCOPED_TRACE(std::to_string(b) + " at " + std::to_string(place) + " of " +
                     std::to_string(length) + " sites");
        std::string expected;
        long refusedAt = 0;  // the column of the byte refused
        for (std::size_t i = 0; i < row.size() && refusedAt == 0; ++i) {
          const char read = row[i] == '.' ? first[i] : ResidueOfByte(row[i]);
          const bool passed = row[i] == ' ' || row[i] == '\t' || row[i] == '\f' || row[i] == '\v' ||
                              (row[i] >= '0' && row[i] <= '9');
          if (passed) continue;
          if (read == '\0' || expected.size() == length) {
            refusedAt = static_cast<long>(i) + 3;
          } else {
            expected += read;
          }
        }
        const std::string text = head + row + '\n';
        const auto read = [&] {
          return ReadPhylip(text, PhylipNames::kRelaxed, PhylipLayout::kSequential);
        };
        if (refusedAt == 0 && expected.size() == length) {
          EXPECT_EQ(RowsOf(read()), (Rows{{"a", first.substr(0, length)}, {"b", expected}}));
          continue;
        }
        const AlignmentError error = vek::test::ErrorOf(read);
        const std::string message = refusedAt == 0 ? "the file ends after "
                                    : ResidueOfByte(c) != '\0' || c == '.'
                                        ? "longer than the header's"
                                        : " is neither a base";
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        EXPECT_EQ(error.line(), 3);
        EXPECT_EQ(error.column(), refusedAt);
        EXPECT_EQ(error.sequence(), "b");
      }
    }
  }
}

}  // namespace
}  // namespace vek::alignment
