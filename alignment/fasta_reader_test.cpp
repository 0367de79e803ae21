#include "alignment/fasta_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alignment/residue.h"
#include "tests/support/alignment_readers.h"

namespace vek::alignment {
namespace {

using Rows = vek::test::AlignmentRows;
using vek::test::ErrorOf;
using vek::test::RowsOf;

TEST(FastaReaderTest, RecordsOverSeveralLines) {
  testing::internal::CaptureStdout();
  Alignment alignment = ReadFasta(">a one\r\nACGT\r\nRY\r\n\r\n>b\r\nacgtnn\r\n>c\nAC-T?N\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(RowsOf(alignment), (Rows{{"a one", "ACGTRY"}, {"b", "ACGTNN"}, {"c", "AC-T?N"}}));
  std::vector<long> lines;
  for (const Sequence& s : alignment.sequences) lines.push_back(s.line);
  EXPECT_EQ(lines, (std::vector<long>{1, 5, 7}));
  EXPECT_EQ(alignment.format, "fasta");
}

TEST(FastaReaderTest, UAndTBothRead) {
  EXPECT_EQ(RowsOf(ReadFasta(">a\nACGU\n>b\nACGT\n")), (Rows{{"a", "ACGU"}, {"b", "ACGT"}}));
}

TEST(FastaReaderTest, EveryLineEndAndNoneAtTheEnd) {
  const Rows expected{{"a", "ACGTAC"}, {"b", "ACGTAA"}};
  for (const char* text : {">a\nACG\nTAC\n>b\nACGTAA", ">a\r\nACG\r\nTAC\r\n>b\r\nACGTAA",
                           ">a\rACG\rTAC\r>b\rACGTAA\r", ">a\nACG\r\nTAC\r>b\n\n\rACGTAA\r\n"}) {
    SCOPED_TRACE(text);
    Alignment alignment = ReadFasta(text);
    EXPECT_EQ(RowsOf(alignment), expected);
    EXPECT_EQ(alignment.sequences.back().line, 4);
  }
}

TEST(FastaReaderTest, NamesKeptByteForByte) {
  Alignment alignment = ReadFasta(">  café au lait \t\nACGT\n>Ångström\nACGA\n>x\t_y\nACGG\n");
  EXPECT_EQ(RowsOf(alignment),
            (Rows{{"café au lait", "ACGT"}, {"Ångström", "ACGA"}, {"x\t_y", "ACGG"}}));
}

TEST(FastaReaderTest, UnequalLengthsNameTheSequences) {
  AlignmentError error = ErrorOf([] { ReadFasta(">a\nACGT\n>b\nACGT\n>c\nACG\n>d\nAC\n"); });
  EXPECT_STREQ(error.what(),
               "the sequences are not of one length: `a` (line 1) has 4 sites, `c` (line 5) 3, "
               "`d` (line 7) 2");
  EXPECT_EQ(error.line(), 5);
  EXPECT_EQ(error.sequence(), "c");
}

TEST(FastaReaderTest, Refusals) {
  struct Case {
    const char* text;
    const char* message;
    long line;
    long column;
    const char* sequence;
  };
  const Case cases[] = {
      {">a\nACGT\n>b\nAC*T\n", "`*` at site 3 is neither a base", 4, 3, "b"},
      {">a\nAC.T\n>b\nACGT\n", "`.` at site 3 is neither a base", 2, 3, "a"},
      {"", "the file holds no sequence", 0, 0, ""},
      {"\n  \r\n", "the file holds no sequence", 0, 0, ""},
      {"ACGT\n>a\nACGT\n", "the text before the first `>` line", 1, 1, ""},
      {"\n  AC\n>a\nACGT\n", "the text before the first `>` line", 2, 3, ""},
      {">a\nACGT\n>b\nAC\tG!\n", "`!` at site 4 is neither a base", 4, 5, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AlignmentError error = ErrorOf([&] { ReadFasta(c.text); });
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    EXPECT_EQ(error.line(), c.line) << error.what();
    EXPECT_EQ(error.column(), c.column) << error.what();
    EXPECT_EQ(error.sequence(), c.sequence) << error.what();
  }
}

// Every byte but a line end at every place of a line longer than the runs
// the reader takes whole (a `>` after the first), in a line of upper-case residues and in one of
// mixed case: a residue is read in upper case, X as N, a blank passed over,
// any other byte refused at its line, column and site (the sites of the
// line before counted).
TEST(FastaReaderTest, EveryByteAtEveryPlaceOfALongLine) {
  const std::string before = "ACGTACGTACGTACGTACGTACG";
  const std::string head = ">a\n" + before + "\n";
  for (const std::string line :
       {"ACGTTGCA-NNACGT?GCATTGCAACGTRYACGTACGTAC", "acgtTGCAnnACxTGCAtt-gcaACGT?gcaRyACGTACGT"}) {
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      if (c == '\n' || c == '\r') continue;
      for (std::size_t place = c == '>' ? 1 : 0; place < line.size(); ++place) {
        std::string changed = line;
        changed[place] = c;
        const std::string text = head + changed + '\n';
        SCOPED_TRACE(std::to_string(b) + " at " + std::to_string(place) + " of " + line);
        std::string expected = before;
        bool refused = false;
        for (char read : changed) {
          if (ResidueOfByte(read) != '\0') {
            expected += ResidueOfByte(read);
          } else if (read != ' ' && read != '\t') {
            refused = true;
            break;
          }
        }
        if (!refused) {
          EXPECT_EQ(RowsOf(ReadFasta(text)), (Rows{{"a", expected}}));
          continue;
        }
        AlignmentError error = ErrorOf([&] { ReadFasta(text); });
        EXPECT_NE(std::string(error.what())
                      .find(" at site " + std::to_string(expected.size() + 1) + " is neither"),
                  std::string::npos)
            << error.what();
        EXPECT_EQ(error.line(), 3);
        EXPECT_EQ(error.column(), static_cast<long>(place) + 1);
        EXPECT_EQ(error.sequence(), "a");
      }
    }
  }
}

}  // namespace
}  // namespace vek::alignment
