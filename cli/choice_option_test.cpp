#include "cli/choice_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::cli {
namespace {

enum class Colour { kRed, kGreen, kDarkBlue };

struct Parsed {
  bool accepted = false;
  Colour colour = Colour::kRed;
  std::string error;
};

Parsed Parse(const std::vector<std::string>& arguments) {
  CLI::App app;
  Parsed parsed;
  AddChoiceOption(
      app, "--colour", parsed.colour,
      {{"red", Colour::kRed}, {"green", Colour::kGreen}, {"Dark-Blue", Colour::kDarkBlue}},
      "a colour");
  std::vector<const char*> argv{"test"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
    parsed.accepted = true;
  } catch (const CLI::ParseError& error) {
    parsed.error = error.what();
  }
  return parsed;
}

TEST(ChoiceOptionTest, EveryNameInAnyLetterCaseIsItsValue) {
  struct Case {
    const char* word;
    Colour colour;
  };
  const Case cases[] = {{"red", Colour::kRed},
                        {"RED", Colour::kRed},
                        {"Green", Colour::kGreen},
                        {"gReEn", Colour::kGreen},
                        {"dark-blue", Colour::kDarkBlue},
                        {"DARK-BLUE", Colour::kDarkBlue},
                        {"Dark-Blue", Colour::kDarkBlue}};
  for (const Case& c : cases) {
    const Parsed parsed = Parse({"--colour", c.word});
    EXPECT_TRUE(parsed.accepted) << c.word << ": " << parsed.error;
    EXPECT_EQ(parsed.colour, c.colour) << c.word;
  }
  // Not given: the target keeps its value.
  EXPECT_EQ(Parse({}).colour, Colour::kRed);
}

TEST(ChoiceOptionTest, OtherWordsAreRefusedWithTheNames) {
  // The index a name stands for in the table is no name, nor is a prefix.
  for (const char* word : {"blue", "0", "2", "", "re", "redd", "dark_blue"}) {
    const Parsed parsed = Parse({"--colour", word});
    EXPECT_FALSE(parsed.accepted) << word;
    EXPECT_NE(parsed.error.find("is none of red, green, Dark-Blue"), std::string::npos)
        << word << ": " << parsed.error;
  }
}

}  // namespace
}  // namespace vek::cli
