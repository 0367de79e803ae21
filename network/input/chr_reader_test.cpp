#include "network/input/chr_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/located_error.h"
#include "network/input/input_error.h"
#include "sequences/sequence_reading.h"
#include "tests/support/param_names.h"
#include "tests/support/reader_cases.h"

namespace vek::network {
namespace {

struct RowsCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> rows;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class ChrRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ChrRowsTest, KeepsRowsAsRead) {
  EXPECT_EQ(ParseChrRows(GetParam().bytes, "in.chr"), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ChrRowsTest,
    ::testing::Values(
        RowsCase{"CrLf", "ACGT\r\nACGA\r\n", {"ACGT", "ACGA"}},
        RowsCase{"LowerCaseAndNoLastLineEnd", "acgt\r\nAcGa", {"ACGT", "ACGA"}},
        RowsCase{"EmptyLinesPassedOver", "\r\nACGT\r\n\r\n\r\nAC-N\r\n", {"ACGT", "AC-N"}},
        RowsCase{"CarriageReturnAloneEndsALine", "AC\rXGT\r\nTT\r\n", {"AC", "XGT", "TT"}},
        RowsCase{"CarriageReturnTwiceIsOneLineEnd", "AC\r\rXGT\r\r", {"AC", "XGT"}},
        RowsCase{"UnequalLengthsKept", "ACGTAC\r\nAC\r\nACG\r\n", {"ACGTAC", "AC", "ACG"}},
        RowsCase{"NInReference", "ANGT\r\nAC-T\r\n", {"ANGT", "AC-T"}}),
    vek::test::CaseName());

struct FaultCase {
  std::string name;
  std::string bytes;
  std::int64_t line;
  std::int64_t column;
  std::string message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ChrFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ChrFaultTest, NamesTheFirstFault) {
  try {
    ParseChrRows(GetParam().bytes, "in.chr");
    FAIL() << "accepted";
  } catch (const InputError& error) {
    EXPECT_EQ(error.file(), "in.chr");
    EXPECT_EQ(error.line(), GetParam().line);
    EXPECT_EQ(error.column(), GetParam().column);
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refused, ChrFaultTest,
    ::testing::Values(FaultCase{"LineFeedOnly", "ACGT\nACGA\n", 1, 5,
                                "chr(10)` in sequence 1 (lines must end with CR LF or CR)"},
                      FaultCase{"GapInReference", "AC-T\r\nACGT\r\n", 1, 3, "`-` in the reference"},
                      FaultCase{"GapInReferenceAfterEmptyLines", "\r\n\rAC-T\r\nACGT\r\n", 3, 3,
                                "`-` in the reference"},
                      FaultCase{"QuestionMark", "ACGT\r\nAC?T\r\n", 2, 3, "chr(63)` in sequence 2"},
                      // The line as an editor counts, the sequence as VEK6WIN counts.
                      FaultCase{"LinesCountedOverEmptyOnes", "ACGT\r\n\r\nA!GT\r\n", 3, 2,
                                "chr(33)` in sequence 2"},
                      FaultCase{"CarriageReturnThenLineFeedTwice", "ACGT\r\n\nACGT\r\n", 2, 1,
                                "chr(10)` in sequence 2"},
                      FaultCase{"HighByte", "ACGT\r\nAC\xe9T\r\n", 2, 3, "chr(233)"},
                      FaultCase{"OneSequence", "ACGT\r\n\r\n", 0, 0, "only one sequence"},
                      FaultCase{"Empty", "", 0, 0, "no sequence"}),
    vek::test::CaseName());

TEST(NamesTest, OneLinePerSequenceMembersByTabs) {
  EXPECT_EQ(ParseNames("Homo sapiens\nPan\tPan paniscus\r\n", 2, "x.names"),
            (std::vector<std::vector<std::string>>{{"Homo sapiens"}, {"Pan", "Pan paniscus"}}));
}

TEST(NamesTest, RefusesWrongCountAndEmptyLines) {
  EXPECT_THROW(ParseNames("a\nb\n", 3, "x.names"), InputError);
  EXPECT_THROW(ParseNames("a\n\nb\n", 3, "x.names"), InputError);
  try {
    ParseNames("a\n\tb\n\n", 3, "x.names");
    FAIL();
  } catch (const InputError& error) {
    EXPECT_EQ(error.line(), 3);
  }
}

// The alignment's rule for names holds for a names file too.
TEST(NamesTest, RefusesWhatAnAlignmentsNamesMayNotHold) {
  struct Case {
    const char* title;
    std::string text;
    std::int64_t line;
    std::int64_t column;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"escape", "a\nb\x1B[31m\n", 2, 2, "the control byte 0x1B belongs in no alignment"},
      {"NUL", std::string("a\nb\0\n", 5), 2, 2, "the control byte 0x00"},
      {"escaped escape", "a\nb\tc\\x1b[2J\n", 2, 3, "the escape of the control byte 0x1B"},
      {"Latin-1", "caf\xE9\nb\n", 1, 4, "the byte 0xE9 is not UTF-8 text"},
      {"Latin-1 escaped", "caf\\xe9\nb\n", 1, 0, "the name of sequence 1 is not valid UTF-8"},
      {"letter case", "Abc\nabc\n", 2, 0, "the name is given twice, first at line 1 as `Abc`"},
      {"across a merged line", "a\tb_c\nB C\n", 2, 0, "the name is given twice, first at line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    try {
      ParseNames(c.text, 2, "x.names");
      ADD_FAILURE() << "no error";
    } catch (const InputError& error) {
      EXPECT_EQ(error.file(), "x.names");
      EXPECT_EQ(error.line(), c.line);
      EXPECT_EQ(error.column(), c.column);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // What the names file's escapes stand for is a name's own.
  EXPECT_EQ(ParseNames("a\\tb\nc\n", 2, "x.names"),
            (std::vector<std::vector<std::string>>{{"a\tb"}, {"c"}}));
}

// The rule vek import writes the names file by (base/beside_path.h).
TEST(NamesTest, NamesFileBesideTheSequenceFile) {
  EXPECT_EQ(NamesPathFor("data/run.chr"), "data/run.names");
  EXPECT_EQ(NamesPathFor("data/run.CHR"), "data/run.names");
  EXPECT_EQ(NamesPathFor("data/run.txt"), "data/run.txt.names");
  EXPECT_EQ(NamesPathFor("data/.chr"), "data/.chr.names");
}

TEST(ChrNotesTest, UnequalLengthsAreNoted) {
  EXPECT_EQ(UnequalLengthsNote({"ACGT", "ACGT"}), "");
  EXPECT_EQ(UnequalLengthsNote({"ACGTAC", "AC", "ACG"}),
            "the sequences are 2 to 6 positions long; the first 2 are compared, as the programs "
            "compare them");
}

// The reader's table of cases (tests/support/reader_cases.h), every case of the
// strict rules at every block size: vek network reads as VEK6WIN reads,
// except where VEK6WIN's limits of 12 sequences and 1500 positions change
// the reading (the case's `unlimited`). A refusal is an InputError at the
// same column, naming the same byte and sequence.
TEST(ChrRowsTest, ReadsTheReadersCasesAsTheStrictRulesWithoutLimits) {
  for (const test::ReaderCase& c : test::ReaderCases()) {
    if (c.profile->readerRules != ReaderRules::kStrict) continue;
    std::optional<test::ReaderFault> fault;
    std::optional<std::vector<std::string>> rows;
    std::string refusal;
    if (c.unlimited) {
      fault = c.unlimited->fault;
      if (!fault) rows = c.unlimited->rows;
    } else if (c.console.fault) {
      fault = c.console.fault;
    } else if (c.console.text == test::kOneSequence) {
      refusal = "only one sequence; at least two are needed";
    } else if (c.console.text == test::kEmptyFile) {
      refusal = "no sequence; at least two are needed";
    } else {
      ASSERT_EQ(c.console.text, "") << c.label
                                    << ": a case that the limits change names its "
                                       "reading without them";
      rows = c.asRead ? c.asRead : c.rows;
      ASSERT_TRUE(rows) << c.label << ": an accepted case names its rows";
    }
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4},
                                  std::size_t{5}, kSequenceBlockSize}) {
      SCOPED_TRACE(c.label + " / block " + std::to_string(blockSize));
      try {
        const std::vector<std::string> read = ParseChrRows(c.bytes, "in.chr", blockSize);
        if (rows) {
          EXPECT_EQ(read, *rows);
        } else {
          ADD_FAILURE() << "accepted";
        }
      } catch (const InputError& error) {
        const std::string what = Described(error);
        EXPECT_EQ(error.file(), "in.chr");
        if (rows) {
          ADD_FAILURE() << "refused: " << what;
        } else if (fault) {
          EXPECT_EQ(error.column(), fault->column) << what;
          EXPECT_GE(error.line(), fault->sequence) << what;
          const std::string named = fault->byte == '-'
                                        ? "illegal character `-` in the reference, sequence 1"
                                        : "illegal character `chr(" + std::to_string(fault->byte) +
                                              ")` in sequence " + std::to_string(fault->sequence);
          EXPECT_NE(what.find(named), std::string::npos) << what;
        } else {
          EXPECT_EQ(what, "in.chr: " + refusal);
        }
      }
    }
  }
}

class ChrFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vek-network-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(ChrFileTest, TakesNamesFromTheNamesFileElseNumbers) {
  const auto chr = Write("a.chr", "ACGT\r\nACGA\r\nTCGA\r\n");
  EXPECT_EQ(ReadChrFile(chr).names, (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"3"}}));
  Write("a.names", "x\ny\tz\nw\n");
  const SequenceSet set = ReadChrFile(chr);
  EXPECT_EQ(set.rows, (std::vector<std::string>{"ACGT", "ACGA", "TCGA"}));
  EXPECT_EQ(set.names, (std::vector<std::vector<std::string>>{{"x"}, {"y", "z"}, {"w"}}));
}

TEST_F(ChrFileTest, MissingFileAndBadNamesAreInputErrors) {
  const auto missing = (dir_ / "none.chr").string();
  try {
    ReadChrFile(missing);
    FAIL();
  } catch (const InputError& error) {
    EXPECT_EQ(error.file(), missing);
    EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos);
  }
  const auto chr = Write("b.chr", "ACGT\r\nACGA\r\n");
  Write("b.names", "only one\n");
  try {
    ReadChrFile(chr);
    FAIL();
  } catch (const InputError& error) {
    EXPECT_EQ(error.file(), (dir_ / "b.names").string());
  }
}

}  // namespace
}  // namespace vek::network
