#include "alignment/guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "alignment/read_alignment.h"
#include "base/text.h"
#include "tests/support/alignment_readers.h"

namespace vek::alignment {
namespace {

using vek::test::ErrorOf;

TEST(GuardTest, ByteOrderMarkPassedOver) {
  EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBF>a"), ">a");
  EXPECT_EQ(WithoutByteOrderMark(">a\xEF\xBB\xBF"), ">a\xEF\xBB\xBF");
  EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}

TEST(GuardTest, BytesRefusedWithTheirPlace) {
  struct Case {
    std::string text;
    FormatKind kind;
    const char* message;  ///< empty: the text passes
    long line;
    long column;
  };
  const std::vector<Case> cases = {
      {">a\nAC\x01GT\n", FormatKind::kFasta, "the control byte 0x01", 2, 3},
      {std::string(">a\nACGT\n>b\nAC\0T", 14), FormatKind::kFasta, "the control byte 0x00", 4, 3},
      {">a\r\nACGT\r\n>b\r\nA\x7F", FormatKind::kFasta, "the control byte 0x7F", 4, 2},
      {">a\rA\rC\fG", FormatKind::kFasta, "the control byte 0x0C", 3, 2},
      {">caf\xC3\xA9\nACGT\n", FormatKind::kFasta, "", 0, 0},
      {">a\nAC\x80GT\n", FormatKind::kFasta, "the byte 0x80 is outside ASCII", 2, 3},
      {"  >\xC3\x85ngstr\xC3\xB6m\tx\n A\xC3\n", FormatKind::kFasta, "the byte 0xC3", 2, 3},
      {"#NEXUS\nmatrix a AC\x80GT;", FormatKind::kNexus, "", 0, 0},
      {"#NEXUS\n'a\x02'", FormatKind::kNexus, "the control byte 0x02", 2, 3},
      {"2 4\nn\xC3\xA9 ACGT\nb ACGA\n", FormatKind::kPhylip, "", 0, 0},
      {"2 4\nn\x1B ACGT\n", FormatKind::kPhylip, "the control byte 0x1B", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.message[0] == '\0') {
      EXPECT_NO_THROW(CheckBytes(c.text, c.kind));
      continue;
    }
    AlignmentError error = ErrorOf([&] { CheckBytes(c.text, c.kind); });
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    EXPECT_EQ(error.line(), c.line) << error.what();
    EXPECT_EQ(error.column(), c.column) << error.what();
  }
}

// Every byte at every place of a line longer than the words the guard
// looks at whole, in a FASTA sequence line, a FASTA `>` line (after blanks)
// and a PHYLIP line: a control byte is refused everywhere, a byte from 0x80
// on outside a `>` line in FASTA, and (alone, so not UTF-8) in PHYLIP; each
// at its line and column. A line end only starts a new line.
TEST(GuardTest, EveryByteAtEveryPlaceOfALongLine) {
  struct Line {
    FormatKind kind;
    std::string before;  ///< the lines before it
    std::string line;
    bool header;
  };
  const std::vector<Line> lines = {
      {FormatKind::kFasta, ">a\n", "ACGTACGTAC GTACGT\tACGTACGTACGTACGT", false},
      {FormatKind::kFasta, ">a\nACGT\n", "  >b the description, with words", true},
      {FormatKind::kPhylip, "2 30\n", "name1  ACGTACGTAC GTACGTACGT ACGTACGTAC", false},
  };
  for (const Line& l : lines) {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      for (std::size_t place = 0; place < l.line.size(); ++place) {
        std::string line = l.line;
        line[place] = static_cast<char>(byte);
        // A `>` line stays one when its `>` is kept.
        if (l.header && place <= line.find('>')) continue;
        const std::string text = l.before + line + "\nACGT\n";
        SCOPED_TRACE(std::to_string(b) + " at " + std::to_string(place) + " of " + l.line);
        const bool control = IsForbiddenControl(byte);
        const bool high = byte >= 0x80 && !(l.kind == FormatKind::kFasta && l.header);
        if (!control && !high) {
          EXPECT_NO_THROW(CheckBytes(text, l.kind));
          continue;
        }
        AlignmentError error = ErrorOf([&] { CheckBytes(text, l.kind); });
        const std::string message = control                        ? "the control byte "
                                    : l.kind == FormatKind::kFasta ? "is outside ASCII"
                                                                   : "is not UTF-8 text";
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        EXPECT_EQ(error.line(), std::count(l.before.begin(), l.before.end(), '\n') + 1);
        EXPECT_EQ(error.column(), static_cast<long>(place) + 1);
      }
    }
  }
}

TEST(GuardTest, Utf8) {
  // The first byte that is not, at its line and column, in every line the
  // readers pass over: Stockholm markup, a CLUSTAL header, an MSF header.
  struct Case {
    std::string text;
    FormatKind kind;
    long line;
    long column;
  };
  const std::vector<Case> cases = {
      {"# STOCKHOLM 1.0\r\n#=GF AU caf\xC3\xA9 J\xF6ns\r\na AC\n", FormatKind::kStockholm, 2, 16},
      {"CLUSTAL W\r\r\xC3", FormatKind::kClustal, 3, 1},
      {"PileUp \xE9\n//\n", FormatKind::kMsf, 1, 8},
      {"2 4\na ACGT\nb\xC3\x28 ACGT\n", FormatKind::kPhylip, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AlignmentError error = ErrorOf([&] { CheckBytes(c.text, c.kind); });
    EXPECT_NE(std::string(error.what()).find("is not UTF-8 text"), std::string::npos)
        << error.what();
    EXPECT_EQ(error.line(), c.line);
    EXPECT_EQ(error.column(), c.column);
  }
  EXPECT_NO_THROW(CheckBytes("# STOCKHOLM 1.0\n#=GF AU J\xC3\xB6ns\n", FormatKind::kStockholm));
}

TEST(GuardTest, DeclaredSizes) {
  EXPECT_NO_THROW(CheckDeclaredSize(2, 5, 10, "x", 1, 1));
  EXPECT_NO_THROW(CheckDeclaredSize(0, 0, 0, "x", 1, 1));
  for (const auto& size : std::vector<std::pair<std::size_t, std::size_t>>{
           {3, 4},
           {11, 0},
           {0, 11},
           {100000000, 5},
           {std::size_t(-1), std::size_t(-1)},
           {std::size_t(1) << 33, std::size_t(1) << 33}}) {
    AlignmentError error =
        ErrorOf([&] { CheckDeclaredSize(size.first, size.second, 10, "NCHAR=9", 3, 7); });
    EXPECT_STREQ(error.what(),
                 "the file's 10 bytes cannot hold NCHAR=9 (every sequence and every site takes a "
                 "byte at least)");
    EXPECT_EQ(error.line(), 3);
    EXPECT_EQ(error.column(), 7);
  }
}

TEST(GuardTest, NexusKeepsOnlyTheBlocksItNeeds) {
  const std::string text =
      "#NEXUS\r\n"
      "begin taxa; dimensions ntax=2; taxlabels a b; end;\r"
      "BEGIN Trees; tree t = ((a,b)[],c);\n"
      "END;\n"
      "begin data; dimensions nchar=2; format datatype=dna; matrix a AC b AG; end;\n"
      "begin unaligned; end; begin sets;\n"
      "charset x = 1;";
  NexusForLibrary prepared = PrepareNexus(text);
  EXPECT_EQ(prepared.text,
            "#NEXUS \n"
            "begin taxa; dimensions ntax=2; taxlabels a b; end;\n"
            "                                  \n"
            "    \n"
            "begin data; dimensions nchar=2; format datatype=dna; matrix a AC b AG; end;\n"
            "                                 \n"
            "              ");
  EXPECT_EQ(prepared.notes,
            std::vector<std::string>{
                "the SETS block (line 6) has no END; it is passed over to the end of the file"});
}

TEST(GuardTest, NexusNamesWithLettersOutsideAscii) {
  // Quoted for the library where a name stands unquoted; `_` stays a blank.
  NexusForLibrary prepared = PrepareNexus(
      "#NEXUS\n[caf\xC3\xA9]\nbegin taxa; taxlabels caf\xC3\xA9_au_lait 'it''s \xC3\xA9' b;end;\n"
      "begin data; matrix\n\xC3\x85ngstr\xC3\xB6m ACGT\n b AC\n;end;\nbegin x; \xFF; end;");
  EXPECT_EQ(
      prepared.text,
      "#NEXUS\n[caf\xC3\xA9]\nbegin taxa; taxlabels 'caf\xC3\xA9 au lait' 'it''s \xC3\xA9' b;end;\n"
      "begin data; matrix\n'\xC3\x85ngstr\xC3\xB6m' ACGT\n b AC\n;end;\n" +
          std::string(16, ' '));
  struct Case {
    const char* text;
    long line;
    long column;
  };
  const Case cases[] = {
      {"#NEXUS\nbegin data; matrix\na AC\x80GT;", 3, 5},
      {"#NEXUS\nbegin data; matrix\na ACGT \xC3\xA9;", 3, 8},
      {"#NEXUS\nbegin taxa; taxlabels caf\xE9;", 2, 26},
      {"#NEXUS\n\xC3\xA9", 2, 1},
      {"#NEXUS\nbegin data; dimensions ntax=\xC3\xA9;", 2, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AlignmentError error = ErrorOf([&] { PrepareNexus(c.text); });
    EXPECT_NE(std::string(error.what()).find("is outside ASCII; only names (in TAXLABELS"),
              std::string::npos)
        << error.what();
    EXPECT_EQ(error.line(), c.line) << error.what();
    EXPECT_EQ(error.column(), c.column) << error.what();
  }
}

TEST(GuardTest, NexusRefusals) {
  struct Case {
    const char* text;
    const char* message;
    long line;
    long column;
  };
  const Case cases[] = {
      {"#NEXUS\nbegin data; dimensions ntax=2 nchar=4294967296; matrix a A b C; end;",
       "NCHAR=4294967296", 2, 37},
      {"#NEXUS\nbegin data; dimensions ntax = 100000 nchar=1; end;", "NTAX=100000", 2, 31},
      {"#NEXUS\nbegin taxa; dimensions ntax=20; end;\nbegin characters; dimensions nchar=20; end;",
       "NCHAR=20", 3, 36},
      {"#NEXUS\nbegin data; dimensions ntax=2 nchar=2; matrix a AC b AG;\ndimensions nchar=9;end;",
       "a DIMENSIONS command after the MATRIX of its DATA block", 3, 1},
      // Found by fuzzing: the number ends at punctuation, as the library reads it.
      {"#NEXUS\nbegin data; dimensions ntax=3 nchar=599999999999999)20;",
       "NCHAR=599999999999999)20", 2, 37},
      // Found by fuzzing: the library's assertion on a set that does not close.
      {"begin Data;dimensions ntax=3 nchar=5;matrix A'(T'd", "a word in single quotes", 1, 46},
      {"#NEXUS\nbegin data; matrix\na '{A';", "begins with `{` in the MATRIX", 3, 3},
      // The library reads a count in single quotes as the count within.
      {"#NEXUS\nbegin data; dimensions ntax=2 nchar='1000000000'; matrix a A b C; end;",
       "NCHAR='1000000000'", 2, 37},
      {"#NEXUS\nbegin data; dimensions ntax='50000000' nchar=1; end;", "NTAX='50000000'", 2, 29},
      // The first row has no row above for its match character to repeat.
      {"#NEXUS\nbegin data; format matchchar=.; matrix\na AC.G\nb ACGT;",
       "the MATCHCHAR `.` in the first row", 3, 5},
      {"#NEXUS\nbegin data; format matchchar='x'; matrix\n'a b' AC (AG)x", "MATCHCHAR `x`", 3, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AlignmentError error = ErrorOf([&] { PrepareNexus(c.text); });
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    EXPECT_EQ(error.line(), c.line) << error.what();
    EXPECT_EQ(error.column(), c.column) << error.what();
  }
  // `-` without GAP= is read as a gap, with a note; MISSING=- keeps it.
  NexusForLibrary dashed = PrepareNexus(
      "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; format datatype=dna;\nmatrix\n"
      "'a-b' AC\nb A-\n;end;\nbegin data; format missing=- datatype=dna; matrix a - b -;end;");
  EXPECT_EQ(
      dashed.text,
      "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; format datatype=dna GAP=-;\nmatrix\n"
      "'a-b' AC\nb A-\n;end;\nbegin data; format missing=- datatype=dna; matrix a - b -;end;");
  EXPECT_EQ(dashed.notes, std::vector<std::string>{"the MATRIX of the DATA block (line 2) holds "
                                                   "`-` and its FORMAT gives no GAP=; `-` is read "
                                                   "as a gap"});
  EXPECT_TRUE(PrepareNexus("#NEXUS\nbegin data; format datatype=dna; matrix 'a-b' AC 'c' AG;end;")
                  .notes.empty());
  // The first row's place, for the library's faults that name none.
  const MatrixRow first =
      PrepareNexus("#NEXUS\nbegin taxa; taxlabels a b; end;\nbegin data; matrix\n'a b'\nAC\n")
          .firstRow;
  EXPECT_EQ(first.name, "a b");
  EXPECT_EQ(first.line, 4);
  // The match character after the first row's NCHAR states, or on a later
  // line, is another row's.
  EXPECT_NO_THROW(PrepareNexus(
      "#NEXUS\nbegin data; dimensions nchar=4; format matchchar=.; matrix a {AC}CGT b AC.T;"));
  EXPECT_NO_THROW(PrepareNexus("#NEXUS\nbegin data; format matchchar=.; matrix a ACGT\nb AC.T;"));
  // Counts in the blocks passed over are not the library's concern.
  EXPECT_NO_THROW(PrepareNexus("#NEXUS\nbegin trees; dimensions ntax=99999999; end;"));
}

TEST(GuardTest, Names) {
  struct Case {
    std::vector<std::pair<std::string, long>> names;
    const char* message;  ///< empty: the names pass
    long line;
    const char* sequence;
  };
  const std::vector<Case> cases = {
      {{{"a", 1}, {"b", 3}, {"caf\xC3\xA9", 5}}, "", 0, ""},
      {{{"a", 1}, {"b", 3}, {"A", 5}}, "the name is given twice, first at line 1 as `a`", 5, "A"},
      {{{"x y", 2}, {"b", 3}, {"X_Y", 4}}, "first at line 2 as `x y`", 4, "X_Y"},
      {{{"a", 0}, {"a", 0}}, "the name is given twice, first at `a` (names", 0, "a"},
      {{{"a", 1}, {"", 3}}, "sequence 2 has no name", 3, ""},
      {{{"caf\xE9", 7}}, "the name of sequence 1 is not valid UTF-8", 7, ""},
      {{{"\303\251cole", 2}, {"\303\250cole", 3}}, "", 0, ""},
  };
  for (const Case& c : cases) {
    Alignment alignment;
    for (const auto& [name, line] : c.names) alignment.sequences.push_back({name, "A", line});
    if (c.message[0] == '\0') {
      EXPECT_NO_THROW(CheckNames(alignment));
      continue;
    }
    AlignmentError error = ErrorOf([&] { CheckNames(alignment); });
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    EXPECT_EQ(error.line(), c.line) << error.what();
    EXPECT_EQ(error.sequence(), c.sequence) << error.what();
  }
  // Unicode case folding and the composed form (NFC) with utf8proc, else
  // ASCII letter case only.
  const std::vector<std::pair<std::string, std::string>> folded = {
      {"\303\211cole", "\303\251cole"},
      {"caf\xC3\xA9", "cafe\xCC\x81"},
      {"Stra\303\237e", "STRASSE"},
      {"\342\204\252elvin_Sign", "KELVIN SIGN"},  // the Kelvin sign folds to k
  };
  for (const auto& [first, second] : folded) {
    SCOPED_TRACE(second);
    Alignment alignment;
    alignment.sequences = {{first, "A", 2}, {second, "A", 3}};
#if VEK_HAS_UTF8PROC
    AlignmentError error = ErrorOf([&] { CheckNames(alignment); });
    EXPECT_NE(std::string(error.what()).find("first at line 2 as `" + first + "`"),
              std::string::npos)
        << error.what();
    EXPECT_EQ(error.line(), 3);
    EXPECT_EQ(error.sequence(), second);
    EXPECT_NE(std::string(error.what()).find("letter case ignored in Unicode"), std::string::npos);
#else
    EXPECT_NO_THROW(CheckNames(alignment));
#endif
  }
}

/// The same alignment in every format, with a mark and every line end, reads
/// alike; --name first-word keeps the first word.
TEST(ReadAlignmentTest, EveryFormatBehindTheGuard) {
  const std::string texts[] = {
      "\xEF\xBB\xBF>caf\xC3\xA9 au lait\r\nACGT\r\n>b two\r\nAC-A",
      "\xEF\xBB\xBF"
      "2 4\rcaf\xC3\xA9 ACGT\rb ACGA\r",
      "\xEF\xBB\xBF#NEXUS\r\nbegin data; dimensions ntax=2 nchar=4; format datatype=dna;\r\n"
      "matrix\r\n'caf\xC3\xA9 au lait' ACGT\r\n'b two' AC-A\r\n;\r\nend;\r\n"
      "begin trees; tree t = (a,[]x);\r\n",
  };
  const long secondLines[] = {3, 3, 5};
  for (std::size_t t = 0; t < std::size(texts); ++t) {
    const std::string& text = texts[t];
    SCOPED_TRACE(text);
    Alignment alignment = ReadAlignment(text, Format{}, NameRule::kFirstWord);
    ASSERT_EQ(alignment.sequences.size(), 2U);
    EXPECT_EQ(alignment.sequences[0].name, "caf\xC3\xA9");
    EXPECT_EQ(alignment.sequences[1].name, "b");
    EXPECT_EQ(alignment.sequences[0].residues, "ACGT");
    EXPECT_EQ(alignment.sequences[1].line, secondLines[t]);
  }
  AlignmentError error =
      ErrorOf([] { ReadAlignment(">a b\nACGT\n>a c\nACGA\n", Format{}, NameRule::kFirstWord); });
  EXPECT_NE(std::string(error.what()).find("given twice"), std::string::npos);
  EXPECT_EQ(error.line(), 3);
}

}  // namespace
}  // namespace vek::alignment
