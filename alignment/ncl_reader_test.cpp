#include "alignment/ncl_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/alignment_readers.h"

namespace vek::alignment {
namespace {

using Rows = vek::test::AlignmentRows;
using vek::test::ErrorOf;
using vek::test::RowsOf;

TEST(NexusReaderTest, InterleavedWithMatchcharMissingGapCommentsAndSets) {
  const char* text =
      "#NEXUS\n"
      "[ a comment [nested] before the block ]\n"
      "begin data;\n"
      "  dimensions ntax=3 nchar=8;\n"
      "  format datatype=dna interleave missing=? gap=- matchchar=.;\n"
      "  matrix\n"
      "  Homo_sapiens ACGT [a comment]\n"
      "  'Pan troglodytes' ..-R\n"
      "  gorilla a?g{ag}\n"
      "\n"
      "  Homo_sapiens TTAA\n"
      "  'Pan troglodytes' .N..\n"
      "  gorilla (CT)TAA\n"
      "  ;\n"
      "end;\n"
      "begin mrbayes; set autoclose=yes; end;\n";
  testing::internal::CaptureStdout();
  Alignment alignment = ReadNexus(text);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(RowsOf(alignment), (Rows{{"Homo sapiens", "ACGTTTAA"},
                                     {"Pan troglodytes", "AC-RTNAA"},
                                     {"gorilla", "A?GRYTAA"}}));
  EXPECT_EQ(alignment.format, "nexus");
  std::vector<long> lines;
  for (const Sequence& s : alignment.sequences) lines.push_back(s.line);
  EXPECT_EQ(lines, (std::vector<long>{7, 8, 9}));
}

TEST(NexusReaderTest, RnaKeepsItsLetters) {
  Alignment alignment = ReadNexus(
      "#NEXUS\nbegin data; dimensions ntax=2 nchar=4; format datatype=rna;\n"
      "matrix\na ACGU\nb ACGY\n;\nend;\n");
  EXPECT_EQ(RowsOf(alignment), (Rows{{"a", "ACGU"}, {"b", "ACGY"}}));
}

TEST(NexusReaderTest, EveryCharactersBlockAfterTheFirstIsNoted) {
  // A second block of the same taxa, and one linked to a TAXA block of its own.
  const std::string first =
      "#NEXUS\nbegin taxa; title t1; dimensions ntax=2; taxlabels a b; end;\n"
      "begin characters; link taxa=t1; dimensions nchar=2; format datatype=dna; matrix a AC b "
      "AG; end;\n";
  for (const std::string second :
       {"begin characters; link taxa=t1; dimensions nchar=1; format datatype=dna; matrix a A b "
        "C; end;\n",
        "begin taxa; title t2; dimensions ntax=2; taxlabels c d; end;\n"
        "begin characters; link taxa=t2; dimensions nchar=1; format datatype=dna; matrix c A d "
        "C; end;\n"}) {
    SCOPED_TRACE(second);
    Alignment alignment = ReadNexus(first + second);
    EXPECT_EQ(RowsOf(alignment), (Rows{{"a", "AC"}, {"b", "AG"}}));
    EXPECT_EQ(alignment.warnings,
              std::vector<std::string>{
                  "the file holds 2 DATA or CHARACTERS blocks; only the first is read"});
  }
}

TEST(NexusReaderTest, RowLinesWhenMatrixEndsAnotherCommandsLine) {
  Alignment alignment = ReadNexus(
      "#NEXUS\nbegin data; dimensions ntax=2 nchar=4; format datatype=dna; matrix\n"
      "a ACGT\nb ACGA\n;\nend;\n");
  std::vector<long> lines;
  for (const Sequence& s : alignment.sequences) lines.push_back(s.line);
  EXPECT_EQ(lines, (std::vector<long>{3, 4}));
}

TEST(NexusReaderTest, Refusals) {
  struct Case {
    const char* text;
    const char* message;
    long line;
    const char* sequence;
  };
  const Case cases[] = {
      {"#NEXUS\nbegin data; dimensions ntax=2 nchar=3; format datatype=protein;\n"
       "matrix\na MKV\nb MKL\n;\nend;\n",
       "the characters are Protein data", 0, ""},
      {"#NEXUS\nbegin data; dimensions ntax=2 nchar=3; format datatype=dna;\n"
       "matrix\na ACG\nb AEG\n;\nend;\n",
       "`E` at site 2 is neither a base, an IUPAC code, N, ? nor a gap", 5, "b"},
      {"#NEXUS\nbegin data; dimensions ntax=3 nchar=3; format datatype=dna;\n"
       "matrix\na ACG\nb ACG\n;\nend;\n",
       "after only 2 taxa were read", 6, ""},
      {"#NEXUS\nbegin trees; end;\n", "no TAXA, DATA or CHARACTERS block", 0, ""},
      // The library's own check, passed the guard by: an error, not the end.
      {"begin Data;dimensions ntax=3 nchar=5;matrix A'(T'd", "the NEXUS library's check `", 0, ""},
      // The guard finds it on the row's first line; the library on the next.
      {"#NEXUS\nbegin data; dimensions ntax=2 nchar=4; format datatype=dna matchchar=.;\n"
       "matrix\na\nAC.G\nb ACGT\n;\nend;\n",
       "the MATCHCHAR in the first row of the MATRIX", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AlignmentError error = ErrorOf([&] { ReadNexus(c.text); });
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    EXPECT_EQ(error.line(), c.line) << error.what();
    EXPECT_EQ(error.sequence(), c.sequence) << error.what();
  }
}

}  // namespace
}  // namespace vek::alignment
