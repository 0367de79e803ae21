// The groups' colours: the default palette, colours as written, lists and
// colour files, and how colours are given to groups.
#include "network_reports/picture_groups.h"

#include <gtest/gtest.h>

#include <set>

namespace vek::network {
namespace {

TEST(PaletteTest, EightOkabeItoColoursThenLighterAndDarkerOnesAllDistinct) {
  EXPECT_EQ(PaletteColour(0), "#E69F00");
  EXPECT_EQ(PaletteColour(4), "#0072B2");
  EXPECT_EQ(PaletteColour(7), "#000000");
  EXPECT_EQ(PaletteColour(8), "#F2CF7F");   // orange halfway to white
  EXPECT_EQ(PaletteColour(16), "#734F00");  // orange halfway to black
  std::set<std::string> seen;
  for (std::size_t i = 0; i < 3 * kPaletteSize; ++i) seen.insert(PaletteColour(i));
  EXPECT_EQ(seen.size(), 3 * kPaletteSize);
  EXPECT_EQ(PaletteColour(3 * kPaletteSize), PaletteColour(0));
}

TEST(ParseColourTest, HexadecimalForms) {
  struct Case {
    const char* text;
    const char* colour;  // "" refused
  };
  const Case cases[] = {{"#1a2B3c", "#1A2B3C"},
                        {"#fff", "#FFFFFF"},
                        {"#000000", "#000000"},
                        {"#12345", ""},
                        {"1a2b3c", ""},
                        {"#12345g", ""},
                        {"red", "#FF0000"},
                        {"Navy", "#000080"},
                        {"DarkSlateGrey", "#2F4F4F"},
                        {"aliceblue", "#F0F8FF"},
                        {"yellowgreen", "#9ACD32"},
                        {"reddish", ""},
                        {"navy ", ""},
                        {"", ""},
                        {"#1a2b3c4d", ""},
                        {"# 1a2b3", ""}};
  for (const Case& c : cases) EXPECT_EQ(ParseColour(c.text), c.colour) << c.text;
}

TEST(ParseColourListTest, CommaSeparatedWithBlanksAroundAndEveryItemChecked) {
  EXPECT_EQ(ParseColourList("#111111, #222 ,#333333").ordered,
            (std::vector<std::string>{"#111111", "#222222", "#333333"}));
  EXPECT_EQ(ParseColourList("navy, #222").ordered,
            (std::vector<std::string>{"#000080", "#222222"}));
  for (const char* bad : {"#111111,,#222222", "#111111,reddish", ",", "#11111"}) {
    EXPECT_THROW(ParseColourList(bad), ColourError) << bad;
  }
  // The list is what --colors gives: its faults are the command line's.
  try {
    ParseColourList("#111111,reddish");
    ADD_FAILURE() << "reddish";
  } catch (const ColourError& error) {
    EXPECT_EQ(error.fault(), Fault::kUsage);
  }
}

TEST(ParseColourFileTest, ColoursInOrderOrByGroupNotBoth) {
  const ColourChoice ordered = ParseColourFile("#111111\n\n#222222\r\n", "c.txt");
  EXPECT_EQ(ordered.ordered, (std::vector<std::string>{"#111111", "#222222"}));
  const ColourChoice named = ParseColourFile("lake a\t#111111\nb\t#abc\n", "c.txt");
  ASSERT_EQ(named.named.size(), 2U);
  EXPECT_EQ(named.named[0], (std::pair<std::string, std::string>{"lake a", "#111111"}));
  EXPECT_EQ(named.named[1].second, "#AABBCC");
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {{"#111111\nbleu\n", "c.txt:2: `bleu` is not a colour"},
                        {"a\t#111111\n#222222\n", "c.txt:2: a colour without its group"},
                        {"#111111\na\t#222222\n", "c.txt:2: a GROUP<TAB>COLOUR line"},
                        {"a\t#111111\na\t#222222\n", "c.txt:2: group `a` given twice"},
                        {"\n\n", "c.txt: no colour"},
                        {"a\t#111111\nb\x1B[2J\t#222222\n",
                         "c.txt:2: the control byte 0x1B belongs in no colour file"},
                        {"#111111\n\x7F\n", "c.txt:2: the control byte 0x7F"},
                        {"caf\xE9\t#111111\n", "c.txt:1: the line is not UTF-8 text"}};
  for (const Case& c : cases) {
    try {
      ParseColourFile(c.text, "c.txt");
      ADD_FAILURE() << c.text;
    } catch (const ColourError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(error.fault(), Fault::kInput) << c.text;
    }
  }
}

TEST(AssignColoursTest, NamedThenOrderedThenPaletteAndUnassignedGrey) {
  const std::vector<std::string> groups{"a", "b", "c", "d", "unassigned"};
  EXPECT_EQ(AssignColours(groups, {}),
            (std::vector<std::string>{PaletteColour(0), PaletteColour(1), PaletteColour(2),
                                      PaletteColour(3), std::string(kUnassignedColour)}));
  ColourChoice choice;
  choice.named = {{"c", "#111111"}};
  choice.ordered = {"#222222"};
  EXPECT_EQ(AssignColours(groups, choice),
            (std::vector<std::string>{"#222222", PaletteColour(0), "#111111", PaletteColour(1),
                                      std::string(kUnassignedColour)}));
  choice.named = {{"e", "#111111"}};
  EXPECT_THROW(AssignColours(groups, choice), ColourError);
}

}  // namespace
}  // namespace vek::network
