#include "cli/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace vek::cli {
namespace {

using vek::testing::ScratchDir;

/// Runs WriteOutputs, expecting an OutputError, and returns it.
OutputError ErrorOf(const std::vector<OutputFile>& files, const std::vector<std::string>& inputs,
                    bool replace) {
  try {
    WriteOutputs(files, inputs, replace);
  } catch (const OutputError& error) {
    return error;
  }
  ADD_FAILURE() << "no error";
  return OutputError("", false);
}

TEST(OutputFiles, WritesEveryFileAndNoTemporaryIsLeft) {
  ScratchDir dir;
  WriteOutputs({{dir.PathOf("a.chr"), "ACGT\r\n"}, {dir.PathOf("a.names"), "x\n"}}, {}, false);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.chr", "a.names"}));
  EXPECT_EQ(dir.Read("a.chr"), "ACGT\r\n");
  EXPECT_EQ(dir.Read("a.names"), "x\n");
}

TEST(OutputFiles, AnExistingFileIsReplacedOnlyWhenAskedAndKeepsItsMode) {
  ScratchDir dir;
  dir.Write("a.chr", "old");
  ::chmod(dir.PathOf("a.chr").c_str(), 0640);
  OutputError error =
      ErrorOf({{dir.PathOf("new.names"), "x\n"}, {dir.PathOf("a.chr"), "new"}}, {}, false);
  EXPECT_TRUE(error.usage());
  EXPECT_NE(std::string(error.what()).find("exists; --force replaces it"), std::string::npos);
  // Nothing was written: not even the file that did not exist.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.chr"});
  EXPECT_EQ(dir.Read("a.chr"), "old");

  WriteOutputs({{dir.PathOf("a.chr"), "new"}}, {}, true);
  EXPECT_EQ(dir.Read("a.chr"), "new");
  struct stat status {};
  ASSERT_EQ(::stat(dir.PathOf("a.chr").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640U);
}

TEST(OutputFiles, TheInputIsNeverOverwritten) {
  ScratchDir dir;
  dir.Write("in.fasta", ">a\nACGT\n");
  ASSERT_EQ(::symlink("in.fasta", dir.PathOf("link.chr").c_str()), 0);
  ASSERT_EQ(::link(dir.PathOf("in.fasta").c_str(), dir.PathOf("hard.chr").c_str()), 0);
  for (const char* name : {"in.fasta", "link.chr", "hard.chr"}) {
    OutputError error = ErrorOf({{dir.PathOf(name), "ACGT\r\n"}}, {dir.PathOf("in.fasta")}, true);
    EXPECT_TRUE(error.usage()) << name;
    EXPECT_NE(std::string(error.what()).find("is the input"), std::string::npos) << name;
  }
  EXPECT_EQ(dir.Read("in.fasta"), ">a\nACGT\n");
}

TEST(OutputFiles, ALinkToAnotherFileIsFollowed) {
  ScratchDir dir;
  dir.Write("target.chr", "old");
  ASSERT_EQ(::symlink("target.chr", dir.PathOf("link.chr").c_str()), 0);
  WriteOutputs({{dir.PathOf("link.chr"), "new"}}, {}, true);
  EXPECT_EQ(dir.Read("target.chr"), "new");
  struct stat status {};
  ASSERT_EQ(::lstat(dir.PathOf("link.chr").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(OutputFiles, AFailedFileLeavesNoneOfTheOthers) {
  ScratchDir dir;
  dir.Write("a.chr", "old");
  OutputError error =
      ErrorOf({{dir.PathOf("a.chr"), "new"}, {dir.PathOf("missing/a.names"), "x\n"}}, {}, true);
  EXPECT_FALSE(error.usage());
  EXPECT_NE(std::string(error.what()).find("cannot create"), std::string::npos) << error.what();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.chr"});
  EXPECT_EQ(dir.Read("a.chr"), "old");
}

TEST(OutputFiles, ADeviceIsWrittenDirectlyAndItsFailureLeavesNoFile) {
  ScratchDir dir;
  WriteOutputs({{"/dev/null", "ACGT\r\n"}, {dir.PathOf("a.names"), "x\n"}}, {}, false);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.names"});

  ScratchDir other;
  OutputError error =
      ErrorOf({{other.PathOf("b.names"), "x\n"}, {"/dev/full", "ACGT\r\n"}}, {}, false);
  EXPECT_FALSE(error.usage());
  EXPECT_NE(std::string(error.what()).find("No space left"), std::string::npos) << error.what();
  EXPECT_TRUE(other.Entries().empty());
}

TEST(OutputFiles, UsageFaults) {
  ScratchDir dir;
  ::mkdir(dir.PathOf("sub").c_str(), 0755);
  OutputError directory = ErrorOf({{dir.PathOf("sub"), "x"}}, {}, true);
  EXPECT_TRUE(directory.usage());
  EXPECT_NE(std::string(directory.what()).find("is a directory"), std::string::npos);
  OutputError twice = ErrorOf({{dir.PathOf("a"), "x"}, {dir.PathOf("a"), "y"}}, {}, true);
  EXPECT_TRUE(twice.usage());
  EXPECT_NE(std::string(twice.what()).find("named for two outputs"), std::string::npos);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
}

}  // namespace
}  // namespace vek::cli
