#include "network/chr_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "network/input_error.h"

namespace vek::network {
namespace {

struct RowsCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> rows;
};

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
        RowsCase{"ByteAfterCarriageReturnDropped", "AC\rXGT\r\nTT\r\n", {"AC", "GT", "TT"}},
        RowsCase{"UnequalLengthsKept", "ACGTAC\r\nAC\r\nACG\r\n", {"ACGTAC", "AC", "ACG"}},
        RowsCase{"NInReference", "ANGT\r\nAC-T\r\n", {"ANGT", "AC-T"}}),
    [](const auto& testCase) { return testCase.param.name; });

struct FaultCase {
  std::string name;
  std::string bytes;
  std::int64_t line;
  std::int64_t column;
  std::string message;
};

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
    ::testing::Values(
        FaultCase{"LineFeedOnly", "ACGT\nACGA\n", 1, 5, "chr(10)` (lines must end with CR LF)"},
        FaultCase{"GapInReference", "AC-T\r\nACGT\r\n", 1, 3, "`-` in the reference"},
        FaultCase{"QuestionMark", "ACGT\r\nAC?T\r\n", 2, 3, "chr(63)"},
        FaultCase{"LinesCountedOverEmptyOnes", "ACGT\r\n\r\nA!GT\r\n", 3, 2, "chr(33)"},
        FaultCase{"HighByte", "ACGT\r\nAC\xe9T\r\n", 2, 3, "chr(233)"},
        FaultCase{"OneSequence", "ACGT\r\n\r\n", 0, 0, "only one sequence"},
        FaultCase{"Empty", "", 0, 0, "no sequence"}),
    [](const auto& testCase) { return testCase.param.name; });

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

TEST(NamesTest, NamesFileBesideTheSequenceFile) {
  EXPECT_EQ(NamesPathFor("data/run.chr"), "data/run.names");
  EXPECT_EQ(NamesPathFor("data/run.txt"), "data/run.txt.names");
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
