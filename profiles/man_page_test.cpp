// The man pages are made from one text with each program's facts put in;
// those facts must be the profile's own.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/build_profile.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

TEST(ManPageTest, StatesEachProgramsOwnLimits) {
  for (const BuildProfile* profile : {&kVek6Win, &kVek5}) {
    const std::string program(profile->programName);
    SCOPED_TRACE(program);
    std::ifstream file(test::BinaryDir() + "/man/" + program + ".1");
    ASSERT_TRUE(file) << "man page not built";
    std::ostringstream text;
    text << file.rdbuf();
    const std::string page = text.str();
    EXPECT_EQ(page.rfind(".TH " + program + " 1 ", 0), 0u);
    EXPECT_NE(page.find("up to " + std::to_string(profile->maxSeq) + " sequences"),
              std::string::npos);
    EXPECT_NE(page.find("(at most " + std::to_string(profile->maxLen) + ")"), std::string::npos);
    const std::string other = profile == &kVek6Win ? "vek5" : "VEK6WIN";
    EXPECT_NE(page.find(".BR " + other + " (1)"), std::string::npos);
  }
}

}  // namespace
}  // namespace vek
