#include "alignment/fasta_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace vek::alignment
