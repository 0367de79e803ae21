#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "base/console.h"
#include "base/console_device.h"
#include "base/fatal_error.h"
#include "tests/support/test_support.h"

namespace vek {

/// A program's profile in test output: its program's name.
void PrintTo(const BuildProfile* profile, std::ostream* os) { *os << profile->programName; }

namespace {

using test::Crlf;
using test::ScratchDir;

const char kStamp[] = "Date = Friday, 3/7/1997; Time = 09:05:00.07\n";

std::string StartLines(const BuildProfile& profile) {
  std::string lines = profile.writesBanner ? "\n" + std::string(profile.banner) + "\n" : "";
  return lines + "Started at: " + kStamp;
}

const std::string kOverviewResults = Crlf({
    "VEK run parameters:",
    "------------------",
    "Input sequence file name = `vek.chr`",
    "Number of sequences =  4",
    "Number of nucleotides used in calculating the distributions =   6",
    "%LONGEST%  6",
    "",
    "VEK results:",
    "-----------",
    "",
    "Distribution based on the simple sum of mutations per base:",
    "",
    "    Distribution of mutations:",
    "",
    "1\t0\t1\t0\t2\t0",
    "",
    "Results based on the tree structures:",
    "",
    "    Sequence distance array:",
    "",
    "0\t1\t2\t1",
    "1\t0\t1\t2",
    "2\t1\t0\t3",
    "1\t2\t3\t0",
    "",
    "    Minimal distance sum =    3",
    "",
    "",
    "    Equivalent parcimonious trees:",
    "",
    "    * Tree #   1 of   1.",
    "",
    " 1--- 2--- 3",
    " |          ",
    " |          ",
    "  --- 4     ",
    "",
    "    Distribution of mutations:",
    "",
    "1\t0\t1\t0\t1\t0",
    "",
    "",
    "",
});

std::string OverviewResults(const BuildProfile& profile) {
  std::string text = kOverviewResults;
  text.replace(text.find("%LONGEST%"), 9, profile.longestLabel);
  return text;
}

class RunDriverTest : public ::testing::TestWithParam<const BuildProfile*> {
 protected:
  const BuildProfile& profile() const { return *GetParam(); }
  ScratchDir dir;
};

TEST_P(RunDriverTest, CompletedRunWithDefaultNamesWritesTheWholeResultsFile) {
  dir.Write("vek.chr", "ACGTAC\r\nACGTTC\r\nACCTTC\r\nTCGTAC\r\n");
  test::InProcessRun run = test::RunInProcess(profile(), dir.fd(), {}, "\n\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.console,
            "Input sequence file name =? ([Enter] = `vek.chr`) "
            "Output results file name =? ([Enter] = `vek.out`) " +
                StartLines(profile()) + "Ended at:   " + kStamp);
  EXPECT_EQ(dir.Read("vek.out"), OverviewResults(profile()));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"vek.chr", "vek.out"}));
}

TEST_P(RunDriverTest, RefusedRunCreatesNothing) {
  dir.Write("vek.out", "old");
  test::InProcessRun run =
      test::RunInProcess(profile(), dir.fd(), {"missing.chr", "vek.out", "-o"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, std::string("Input file `missing.chr` not found.\nAborted at: ") + kStamp);
  EXPECT_EQ(dir.Read("vek.out"), "old");
}

TEST_P(RunDriverTest, ReaderStopLeavesTheBlockHeadAndNoStamp) {
  dir.Write("one.chr", "ACGT\r\n");
  test::InProcessRun run = test::RunInProcess(profile(), dir.fd(), {"one.chr", "r.out"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, StartLines(profile()) +
                             "File `one.chr` includes only one sequence. Must contain at least two "
                             "sequences.\nProgram halted.\n");
  EXPECT_EQ(dir.Read("r.out"), Crlf({"VEK run parameters:", "------------------",
                                     "Input sequence file name = `one.chr`"}));
}

TEST_P(RunDriverTest, ZeroDistanceStopsWithTheAbortStamp) {
  dir.Write("same.chr", "ACGT\r\nACGA\r\nACGT\r\n");
  test::InProcessRun run = test::RunInProcess(profile(), dir.fd(), {"same.chr", "r.out"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, StartLines(profile()) + "Aborted at: " + kStamp);
  std::string results = dir.Read("r.out");
  const std::string tail =
      "    Distribution of mutations:\r\n\r\n0\t0\t0\t1\r\n\r\n"
      "Distance [3,1] = 0. Program halted.\r\n";
  ASSERT_GE(results.size(), tail.size());
  EXPECT_EQ(results.substr(results.size() - tail.size()), tail);
}

TEST_P(RunDriverTest, ResultsFileThatCannotBeCreatedIsFatalAfterTheStartStamp) {
  dir.Write("vek.chr", "ACGT\r\nACGA\r\n");
  test::InProcessRun run = test::RunInProcess(profile(), dir.fd(), {"vek.chr", "no/dir/r.out"});
  EXPECT_EQ(run.exitCode, ENOENT);
  EXPECT_EQ(run.console, StartLines(profile()));
  EXPECT_EQ(run.errors,
            "Runtime error 2: cannot create results file `no/dir/r.out`: No such file or "
            "directory\n");
}

TEST_P(RunDriverTest, EndOfInputAtAPromptIsFatalWithoutAStamp) {
  test::InProcessRun run = test::RunInProcess(profile(), dir.fd(), {});
  EXPECT_EQ(run.exitCode, kConsoleFailure);
  EXPECT_EQ(run.console, "Input sequence file name =? ([Enter] = `vek.chr`) ");
  EXPECT_NE(run.errors.find("Runtime error 150: "), std::string::npos);
}

TEST_P(RunDriverTest, BreakBeforeTheFirstConsoleOperationEndsWith255) {
  volatile std::sig_atomic_t flag = 1;
  MemoryConsoleDevice console("\n\n");
  MemoryConsoleDevice errors;
  test::PinnedClock clock;
  RunEnvironment environment{.arguments = {},
                             .console = console,
                             .errors = errors,
                             .clock = clock,
                             .directoryFd = dir.fd(),
                             .stop = StopRequest{&flag}};
  EXPECT_EQ(RunProgram(profile(), environment), kBreakExitCode);
  EXPECT_EQ(console.output(), "");
  EXPECT_TRUE(dir.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, RunDriverTest, ::testing::Values(&kVek6Win, &kVek5),
                         [](const auto& test) { return std::string(test.param->programName); });

}  // namespace
}  // namespace vek
