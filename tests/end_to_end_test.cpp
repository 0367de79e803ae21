// Runs both real programs on every case under tests/cases and compares what
// they leave: the console (time stamps masked), the error stream, the exit
// code and every file in the working directory, byte for byte.
//
// A case directory holds:
//   files/                  copied into a fresh working directory
//   args                    the arguments, one per line (optional)
//   stdin                   what the operator types (optional)
//   expect.PROGRAM/         every file the directory must hold afterwards
//   expect.PROGRAM.console  standard output, stamps as <stamp>
//   expect.PROGRAM.err      standard error (optional: empty when absent)
//   expect.PROGRAM.exit     the exit code
// A case without expectations for a program does not run that program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/process.h"
#include "tests/support/stamp_mask.h"
#include "tests/support/test_support.h"

namespace vek::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/tests/cases")) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, BothPrograms) {
  const fs::path caseDir = fs::path(SourceDir()) / "tests" / "cases" / GetParam();
  int programsRun = 0;
  for (const std::string program : {"VEK6WIN", "vek5"}) {
    const fs::path expected = caseDir / ("expect." + program);
    if (!fs::exists(expected.string() + ".exit")) continue;
    ++programsRun;
    SCOPED_TRACE(program);
    ScratchDir dir;
    if (fs::exists(caseDir / "files")) {
      fs::copy(caseDir / "files", dir.path(),
               fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    ProcessResult run = RunProcess(ProgramPath(program), Lines(ReadFileOrEmpty(caseDir / "args")),
                                   dir.path(), ReadFileOrEmpty(caseDir / "stdin"));
    EXPECT_EQ(std::to_string(run.exitCode) + "\n", ReadFileOrEmpty(expected.string() + ".exit"));
    EXPECT_EQ(MaskStamps(run.out), ReadFileOrEmpty(expected.string() + ".console"));
    EXPECT_EQ(run.err, ReadFileOrEmpty(expected.string() + ".err"));
    std::vector<std::string> expectedFiles;
    if (fs::exists(expected)) {
      for (const auto& entry : fs::directory_iterator(expected)) {
        expectedFiles.push_back(entry.path().filename().string());
      }
    }
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(dir.Entries(), expectedFiles);
    for (const std::string& name : expectedFiles) {
      EXPECT_EQ(dir.Read(name), ReadFileOrEmpty(expected / name)) << "file " << name;
      EXPECT_EQ(fs::is_symlink(dir.PathOf(name)), fs::is_symlink(expected / name))
          << "file " << name;
    }
  }
  EXPECT_GT(programsRun, 0) << "case without expectations";
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(CaseNames()), [](const auto& test) {
  std::string name = test.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

}  // namespace
}  // namespace vek::test
