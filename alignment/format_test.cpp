#include "alignment/format.h"

#include <gtest/gtest.h>

namespace vek::alignment {
namespace {

TEST(FormatTest, EveryNameReadsBackToItself) {
  for (const std::string& name : FormatNames()) {
    auto format = ParseFormatName(name);
    ASSERT_TRUE(format) << name;
    EXPECT_EQ(FormatName(*format), name);
  }
  EXPECT_EQ(FormatNames().size(), 15U);
}

TEST(FormatTest, NamesGiveTheirParts) {
  EXPECT_EQ(ParseFormatName("phylip-relaxed-interleaved"),
            (Format{FormatKind::kPhylip, PhylipNames::kRelaxed, PhylipLayout::kInterleaved}));
  EXPECT_EQ(ParseFormatName("phylip-sequential"),
            (Format{FormatKind::kPhylip, PhylipNames::kAny, PhylipLayout::kSequential}));
  EXPECT_EQ(ParseFormatName("NEXUS"), Format{FormatKind::kNexus});
  EXPECT_FALSE(ParseFormatName("phylip-interleaved-strict"));
  EXPECT_FALSE(ParseFormatName("fas"));
  EXPECT_FALSE(ParseFormatName(""));
}

TEST(FormatTest, DetectedFromTheFirstCharacters) {
  struct Case {
    const char* text;
    FormatKind kind;
  };
  const Case cases[] = {
      {">a\nACGT\n", FormatKind::kFasta},
      {"\r\n  \t>a\r\nACGT\r\n", FormatKind::kFasta},
      {"\xEF\xBB\xBF>a\nACGT\n", FormatKind::kFasta},
      {"#NEXUS\nbegin data;", FormatKind::kNexus},
      {"  #nexus\n", FormatKind::kNexus},
      {" 3 40\nx ACGT", FormatKind::kPhylip},
      {"12\t898\r\n", FormatKind::kPhylip},
      {"5 855 I\n", FormatKind::kPhylip},
      {"3\n40\n", FormatKind::kAuto},
      {"3x 40\n", FormatKind::kAuto},
      {"ACGT\nACGT\n", FormatKind::kAuto},
      {"#NEX\n", FormatKind::kAuto},
      {"CLUSTAL W (1.83) multiple sequence alignment\n\na ACGT\n", FormatKind::kClustal},
      {"\xEF\xBB\xBF\nMUSCLE (3.8) multiple sequence alignment\n", FormatKind::kClustal},
      {"# STOCKHOLM 1.0\n", FormatKind::kStockholm},
      {"!!NA_MULTIPLE_ALIGNMENT 1.0\n", FormatKind::kMsf},
      {"PileUp\n", FormatKind::kMsf},
      {"x.msf  MSF: 100  Type: N  Check: 0 ..\n", FormatKind::kMsf},
      {"x  Type: N\nMSF: 100\n", FormatKind::kAuto},
      {"clustal\n", FormatKind::kAuto},
      {"", FormatKind::kAuto},
      {" \n\n", FormatKind::kAuto},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectFormat(c.text), c.kind) << c.text;
}

}  // namespace
}  // namespace vek::alignment
