#include "alignment/block_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/alignment_readers.h"

namespace vek::alignment {
namespace {

using Rows = vek::test::AlignmentRows;
using vek::test::ErrorOf;
using vek::test::RowsOf;

std::vector<long> LinesOf(const Alignment& alignment) {
  std::vector<long> lines;
  for (const Sequence& s : alignment.sequences) lines.push_back(s.line);
  return lines;
}

TEST(ClustalReaderTest, BlocksCountsAndConservationLines) {
  const char* text =
      "CLUSTAL W (1.83) multiple sequence alignment\r\n"
      "\r\n"
      "Homo_sapiens      ACGT-A 6\r\n"
      "caf\xC3\xA9              acgtta 6\r\n"
      "                  **** *\r\n"
      "\r\n"
      "Homo_sapiens      CC 8\r\n"
      "caf\xC3\xA9              CG\r\n"
      "                  *\r\n";
  Alignment alignment = ReadClustal(text);
  EXPECT_EQ(RowsOf(alignment), (Rows{{"Homo_sapiens", "ACGT-ACC"}, {"caf\xC3\xA9", "ACGTTACG"}}));
  EXPECT_EQ(LinesOf(alignment), (std::vector<long>{3, 4}));
  EXPECT_EQ(alignment.format, "clustal");
}

TEST(StockholmReaderTest, MarkupPassedOverDotsAreGaps) {
  const char* text =
      "# STOCKHOLM 1.0\n"
      "#=GF ID  example\n"
      "#=GS a DE caf\xC3\xA9 description\n"
      "a  ACG.u\n"
      "b  acgTT\n"
      "#=GC SS_cons ..<>.\n"
      "\n"
      "a  AA\n"
      "b  A-\n"
      "//\n";
  Alignment alignment = ReadStockholm(text);
  EXPECT_EQ(RowsOf(alignment), (Rows{{"a", "ACG-UAA"}, {"b", "ACGTTA-"}}));
  EXPECT_TRUE(alignment.warnings.empty());
  EXPECT_EQ(ReadStockholm("# STOCKHOLM 1.0\na AC\nb AG").warnings,
            std::vector<std::string>{"the alignment has no closing `//` line"});
  EXPECT_EQ(ReadStockholm("# STOCKHOLM 1.0\na AC\nb AG\n//\n\n# STOCKHOLM 1.0\n").warnings,
            std::vector<std::string>{"line 6: the text from this line on follows the first "
                                     "alignment and is not read"});
}

TEST(MsfReaderTest, HeaderThenBlocks) {
  const char* text =
      "!!NA_MULTIPLE_ALIGNMENT 1.0\n"
      "  x.msf  MSF: 12  Type: N  Check: 1234 ..\n"
      "  Name: a  Len: 12  Check: 1  Weight: 1.00\n"
      "  Name: b  Len: 12  Check: 2  Weight: 1.00\n"
      "//\n"
      "\n"
      "            1                   10\n"
      "a     ACGTACGTAC GT\n"
      "b     ACG.ACG~~C GA\n";
  Alignment alignment = ReadMsf(text);
  EXPECT_EQ(RowsOf(alignment), (Rows{{"a", "ACGTACGTACGT"}, {"b", "ACG-ACG--CGA"}}));
  EXPECT_EQ(LinesOf(alignment), (std::vector<long>{8, 9}));
}

TEST(BlockReadersTest, Refusals) {
  struct Case {
    std::function<Alignment(std::string_view, TextPass)> read;
    const char* text;
    const char* message;
    long line;
    long column;
    const char* sequence;
  };
  const std::vector<Case> cases = {
      {ReadClustal, "a ACGT\n", "a CLUSTAL file begins with a line `CLUSTAL ...`", 1, 0, ""},
      {ReadClustal, "CLUSTAL\n\na ACGT\nb AC!T\n", "`!` at site 3 is neither", 4, 5, "b"},
      {ReadClustal, "CLUSTAL\n\na ACGT\nb ACG\n", "not of one length", 4, 0, "b"},
      {ReadClustal, "CLUSTAL\n\n", "the file holds no sequence", 0, 0, ""},
      {ReadStockholm, "# STOCKHOLM 1.0\na AC~T\n", "`~` at site 3", 2, 5, "a"},
      {ReadMsf, "x MSF: 4\na ACGT\n", "an MSF file's header ends with a line `//`", 2, 0, ""},
      {ReadMsf, "x MSF: 4\n//\na AC GT\nb AC G\xC3\xA9\n", "byte 195 at site 4", 4, 7, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AlignmentError error = ErrorOf([&] { c.read(c.text, {}); });
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    EXPECT_EQ(error.line(), c.line) << error.what();
    EXPECT_EQ(error.column(), c.column) << error.what();
    EXPECT_EQ(error.sequence(), c.sequence) << error.what();
  }
}

}  // namespace
}  // namespace vek::alignment
