// vek's outputs under what a real run meets: a terminating signal or a
// file-size limit in the middle of a large listing, an appending
// redirection given as -o /dev/stdout, many runs writing to one name.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::network {
namespace {

using vek::test::ChildProcess;
using vek::test::ProcessOptions;
using vek::test::ProcessResult;
using vek::test::ScratchDir;

/// 30 identical sequences: 30^28 minimal trees, a listing without end.
std::string ManyTrees() {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "ACGTACGT\r\n";
  return text;
}

bool HasTemporary(const ScratchDir& dir) {
  for (const std::string& name : dir.Entries()) {
    if (name.front() == '.' && name.find(".vek") != std::string::npos) return true;
  }
  return false;
}

/// Waits until a temporary file of an output is in `dir`.
bool WaitForTemporary(const ScratchDir& dir) {
  for (int i = 0; i < 1000; ++i) {
    if (HasTemporary(dir)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(OutputSafetyTest, ATerminatingSignalRemovesTheTemporaryFile) {
  struct Case {
    int signal;
    int exitCode;
  };
  for (const Case& c : {Case{SIGTERM, 143}, Case{SIGINT, 130}, Case{SIGHUP, 129}}) {
    ScratchDir dir;
    dir.Write("many.chr", ManyTrees());
    ProcessOptions options;
    options.directory = dir.path();
    ChildProcess child(vek::test::ProgramPath("vek"),
                       {"network", "many.chr", "--trees", "all", "-q", "-o", "trees.txt"}, options);
    ASSERT_TRUE(WaitForTemporary(dir)) << c.signal;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well into the writing
    child.Signal(c.signal);
    const ProcessResult result = child.Finish();
    EXPECT_EQ(result.exitCode, c.exitCode) << c.signal << result.err;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"many.chr"}) << c.signal;
  }
}

TEST(OutputSafetyTest, AFileSizeLimitIsAFailedWriteThatLeavesNothing) {
  ScratchDir dir;
  dir.Write("many.chr", ManyTrees());
  ProcessOptions options;
  options.directory = dir.path();
  options.fileSizeLimit = 1 << 20;
  const ProcessResult result = vek::test::RunProcess(
      vek::test::ProgramPath("vek"),
      {"network", "many.chr", "--trees", "all", "-q", "-o", "trees.txt"}, options);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("vek network: cannot write `trees.txt`: File too large"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"many.chr"});
}

TEST(OutputSafetyTest, AHugeListingKeepsItsMemoryFlat) {
  // Listed until the file-size limit ends it: 192 MiB of trees, memory far
  // below that.
  ScratchDir dir;
  dir.Write("many.chr", ManyTrees());
  ProcessOptions options;
  options.directory = dir.path();
  options.fileSizeLimit = 192L << 20;
  const ProcessResult result = vek::test::RunProcess(
      vek::test::ProgramPath("vek"),
      {"network", "many.chr", "--trees", "all", "-q", "-o", "trees.txt"}, options);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_LT(result.peakRssKiB, 96L << 10) << "KiB";
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"many.chr"});
}

TEST(OutputSafetyTest, DevStdoutKeepsAnAppendingRedirection) {
  ScratchDir dir;
  dir.Write("four.chr", "ACGT\r\nACGA\r\nACTT\r\nTCGT\r\n");
  dir.Write("out.txt", "kept\n");
  const ProcessResult result = vek::test::RunProcess(
      "/bin/sh",
      {"-c", "exec \"$0\" network four.chr --format tsv -q -o /dev/stdout >> out.txt",
       vek::test::ProgramPath("vek")},
      dir.path(), "");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string written = dir.Read("out.txt");
  EXPECT_EQ(written.rfind("kept\na\tb\t", 0), 0U) << written;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"four.chr", "out.txt"}));
}

/// An existing output without --force is refused before the analysis: no
/// note of it comes first, and the file stays as it was.
TEST(OutputSafetyTest, AnExistingOutputIsRefusedBeforeTheWork) {
  ScratchDir dir;
  dir.Write("twins.fasta", ">a\nACGTACGT\n>b\nACGTACGT\n>c\nACGTTCGT\n");
  dir.Write("out.txt", "kept\n");
  ProcessOptions options;
  options.directory = dir.path();
  const ProcessResult result = vek::test::RunProcess(
      vek::test::ProgramPath("vek"), {"network", "twins.fasta", "-o", "out.txt"}, options);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "vek network: `out.txt` exists; --force replaces it\n");
  EXPECT_EQ(dir.Read("out.txt"), "kept\n");
}

TEST(OutputSafetyTest, OfConcurrentImportsToOneNameExactlyOneSucceeds) {
  ScratchDir dir;
  dir.Write("a.fasta", ">one\nACGTACGT\n>two\nACGTACGA\n>three\nACGTTCGA\n");
  ProcessOptions options;
  options.directory = dir.path();
  constexpr int kRuns = 20;
  std::vector<std::unique_ptr<ChildProcess>> children;
  children.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    children.push_back(std::make_unique<ChildProcess>(
        vek::test::ProgramPath("vek"), std::vector<std::string>{"import", "a.fasta", "-o", "x.chr"},
        options));
  }
  int succeeded = 0;
  for (auto& child : children) {
    const ProcessResult result = child->Finish();
    if (result.exitCode == 0) {
      ++succeeded;
    } else {
      EXPECT_EQ(result.exitCode, 2) << result.err;
      EXPECT_NE(result.err.find("exists; --force replaces it"), std::string::npos) << result.err;
    }
  }
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.fasta", "x.chr", "x.names"}));
  EXPECT_EQ(dir.Read("x.chr"), "ACGTACGT\r\nACGTACGA\r\nACGTTCGA\r\n");
  EXPECT_EQ(dir.Read("x.names"), "one\ntwo\nthree\n");
}

}  // namespace
}  // namespace vek::network
