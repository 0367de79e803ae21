#include "tests/case_runner.h"

#include <algorithm>
#include <filesystem>

#include "tests/support/process.h"
#include "tests/support/stamp_mask.h"
#include "tests/support/test_support.h"

namespace vek::test {

namespace fs = std::filesystem;

void PrintTo(const CaseParam& param, std::ostream* out) {
  *out << param.folder->folder << "/" << param.name;
}

std::vector<CaseParam> CasesOf(const CaseFolder& folder) {
  std::vector<CaseParam> cases;
  for (const auto& entry : fs::directory_iterator(fs::path(SourceDir()) / folder.folder)) {
    if (entry.is_directory()) cases.push_back({&folder, entry.path().filename().string()});
  }
  std::sort(cases.begin(), cases.end(),
            [](const CaseParam& a, const CaseParam& b) { return a.name < b.name; });
  return cases;
}

TEST_P(EndToEndTest, LeavesWhatIsExpected) {
  const CaseFolder& folder = *GetParam().folder;
  const fs::path caseDir = fs::path(SourceDir()) / folder.folder / GetParam().name;
  int programsRun = 0;
  for (const CaseProgram& program : folder.programs) {
    const fs::path expected = caseDir / program.expect;
    if (!fs::exists(expected.string() + ".exit")) continue;
    ++programsRun;
    SCOPED_TRACE(program.name);
    ScratchDir dir;
    if (fs::exists(caseDir / "files")) {
      fs::copy(caseDir / "files", dir.path(),
               fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    const ProcessResult run =
        RunProcess(ProgramPath(program.name), Lines(ReadFileOrEmpty(caseDir / "args")), dir.path(),
                   ReadFileOrEmpty(caseDir / "stdin"));
    EXPECT_EQ(std::to_string(run.exitCode) + "\n", ReadFileOrEmpty(expected.string() + ".exit"));
    EXPECT_EQ(folder.masksStamps ? MaskStamps(run.out) : run.out,
              ReadFileOrEmpty(expected.string() + folder.output));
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

}  // namespace vek::test
