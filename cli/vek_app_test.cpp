#include "cli/vek_app.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vek::cli {
namespace {

struct VekRun {
  int code;
  std::string out;
  std::string err;
};

VekRun RunWith(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  int code = RunVek(arguments, out, err);
  return {code, out.str(), err.str()};
}

TEST(VekApp, VersionAndHelp) {
  VekRun version = RunWith({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "vek " VEK_VERSION "\n");

  VekRun help = RunWith({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("import"), std::string::npos);
  EXPECT_EQ(help.err, "");

  VekRun importHelp = RunWith({"import", "--help"});
  EXPECT_EQ(importHelp.code, 0);
  for (const char* option : {"--output", "--format", "--reference", "--reference-gaps",
                             "--ambiguous", "--collapse", "--sites", "--for", "--force"}) {
    EXPECT_NE(importHelp.out.find(option), std::string::npos) << option;
  }
}

TEST(VekApp, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"--frobnicate"},
      {"import"},
      {"import", "a.fasta", "--format", "genbank"},
      {"import", "a.fasta", "--for", "VEK7"},
      {"import", "a.fasta", "--sites", "some"},
      {"import", "a.fasta", "--reference-gaps"},
      {"import", "a.fasta", "b.fasta"},
  };
  for (const auto& arguments : cases) {
    VekRun run = RunWith(arguments);
    std::string joined;
    for (const auto& a : arguments) joined += a + " ";
    EXPECT_EQ(run.code, 2) << joined;
    EXPECT_EQ(run.out, "") << joined;
    EXPECT_NE(run.err, "") << joined;
  }
}

}  // namespace
}  // namespace vek::cli
