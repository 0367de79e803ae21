/*
 * Exercises all-or-nothing output against a real file system, through both WriteOutputs and an
 * OutputSet driven by hand. The WriteOutputs tests give a whole set at once and look at the
 * scratch directory afterwards; ErrorOf turns an expected failure into a value whose fault kind
 * and message can be checked. The OutputSet tests stop between writing and Commit, so that they
 * can look at the temporary file, change the directory underneath or drop the set. Directory
 * listings are compared whole, so a leftover temporary file fails a test just as wrong contents
 * do.
 */
#include "cli/output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace vek::cli {
namespace {

using vek::test::ScratchDir;

/// Runs WriteOutputs, expecting an OutputError, and returns it.
OutputError ErrorOf(const std::vector<OutputFile>& files, const std::vector<std::string>& inputs,
                    bool replace) {
  try {
    WriteOutputs(files, inputs, replace);
  } catch (const OutputError& error) {
    return error;
  }
  // ADD_FAILURE records the failure without leaving the function, so an error must still be
  // returned; its empty message then fails the callers' searches for text as well.
  ADD_FAILURE() << "no error";
  return OutputError("", false);
}

TEST(OutputFilesTest, WritesEveryFileAndNoTemporaryIsLeft) {
  ScratchDir dir;
  WriteOutputs({{dir.PathOf("a.chr"), "ACGT\r\n"}, {dir.PathOf("a.names"), "x\n"}}, {}, false);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.chr", "a.names"}));
  EXPECT_EQ(dir.Read("a.chr"), "ACGT\r\n");
  EXPECT_EQ(dir.Read("a.names"), "x\n");
}

TEST(OutputFilesTest, AnExistingFileIsReplacedOnlyWhenAskedAndKeepsItsMode) {
  ScratchDir dir;
  dir.Write("a.chr", "old");
  ::chmod(dir.PathOf("a.chr").c_str(), 0640);
  // The new file is named before the existing one, so a set that created files while still
  // checking would leave new.names behind.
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
  // The mask drops the file type bits. The new contents arrive by renaming another file over the
  // name, so the 0640 survives only if it is carried over to that file.
  EXPECT_EQ(status.st_mode & 0777, 0640U);
}

TEST(OutputFilesTest, TheInputIsNeverOverwritten) {
  ScratchDir dir;
  dir.Write("in.fasta", ">a\nACGT\n");
  // A symbolic and a hard link give the input two further names. Comparing path strings would miss
  // both, and the hard link is not even a link to resolve: it shares only the file's identity.
  // Replacing is allowed here, so the refusal can come only from the input rule.
  ASSERT_EQ(::symlink("in.fasta", dir.PathOf("link.chr").c_str()), 0);
  ASSERT_EQ(::link(dir.PathOf("in.fasta").c_str(), dir.PathOf("hard.chr").c_str()), 0);
  for (const char* name : {"in.fasta", "link.chr", "hard.chr"}) {
    OutputError error = ErrorOf({{dir.PathOf(name), "ACGT\r\n"}}, {dir.PathOf("in.fasta")}, true);
    EXPECT_TRUE(error.usage()) << name;
    EXPECT_NE(std::string(error.what()).find("is the input"), std::string::npos) << name;
  }
  EXPECT_EQ(dir.Read("in.fasta"), ">a\nACGT\n");
}

TEST(OutputFilesTest, ALinkToAnotherFileIsFollowed) {
  ScratchDir dir;
  dir.Write("target.chr", "old");
  ASSERT_EQ(::symlink("target.chr", dir.PathOf("link.chr").c_str()), 0);
  WriteOutputs({{dir.PathOf("link.chr"), "new"}}, {}, true);
  EXPECT_EQ(dir.Read("target.chr"), "new");
  struct stat status {};
  // lstat looks at the link itself where stat would follow it. Renaming onto the link's own name
  // would turn it into a regular file and leave target.chr with its old contents.
  ASSERT_EQ(::lstat(dir.PathOf("link.chr").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(OutputFilesTest, AFailedFileLeavesNoneOfTheOthers) {
  ScratchDir dir;
  dir.Write("a.chr", "old");
  // The good output comes first and the one in a directory that does not exist second, so the
  // failure comes with a.chr already accepted. It counts as a failed write, not as a usage fault.
  OutputError error =
      ErrorOf({{dir.PathOf("a.chr"), "new"}, {dir.PathOf("missing/a.names"), "x\n"}}, {}, true);
  EXPECT_FALSE(error.usage());
  EXPECT_NE(std::string(error.what()).find("cannot create"), std::string::npos) << error.what();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.chr"});
  EXPECT_EQ(dir.Read("a.chr"), "old");
}

TEST(OutputFilesTest, ADeviceIsWrittenDirectlyAndItsFailureLeavesNoFile) {
  ScratchDir dir;
  // The device exists and replacing is off, yet it is not refused: the rule about existing files
  // does not cover devices.
  WriteOutputs({{"/dev/null", "ACGT\r\n"}, {dir.PathOf("a.names"), "x\n"}}, {}, false);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.names"});

  ScratchDir other;
  // On Linux /dev/full opens normally and fails writes with ENOSPC, so the error comes after
  // opening, and b.names, though itself writable, must not appear.
  OutputError error =
      ErrorOf({{other.PathOf("b.names"), "x\n"}, {"/dev/full", "ACGT\r\n"}}, {}, false);
  EXPECT_FALSE(error.usage());
  EXPECT_NE(std::string(error.what()).find("No space left"), std::string::npos) << error.what();
  EXPECT_TRUE(other.Entries().empty());
}

TEST(OutputFilesTest, UsageFaults) {
  ScratchDir dir;
  ::mkdir(dir.PathOf("sub").c_str(), 0755);
  // Replacing is allowed, so the refusal is for being a directory and not for existing.
  OutputError directory = ErrorOf({{dir.PathOf("sub"), "x"}}, {}, true);
  EXPECT_TRUE(directory.usage());
  EXPECT_NE(std::string(directory.what()).find("is a directory"), std::string::npos);
  OutputError twice = ErrorOf({{dir.PathOf("a"), "x"}, {dir.PathOf("a"), "y"}}, {}, true);
  EXPECT_TRUE(twice.usage());
  EXPECT_NE(std::string(twice.what()).find("named for two outputs"), std::string::npos);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
}

/// The entries of `dir` that are temporary files of an output set.
std::vector<std::string> Temporaries(const ScratchDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.Entries()) {
    // The search runs first, so front() is reached only for a name that contains `.vek` and is
    // therefore not empty.
    if (name.find(".vek") != std::string::npos && name.front() == '.') found.push_back(name);
  }
  return found;
}

TEST(OutputSetTest, AFailedWriteThrowsAndLeavesNoFile) {
  ScratchDir dir;
  dir.Write("a.txt", "old");
  // Declared outside the try block so that the checks below run once the set has been destroyed
  // and has cleaned up. This initial value is no usage fault either, so it is the message check
  // that proves the error was thrown.
  OutputError error("", false);
  try {
    OutputSet set({dir.PathOf("a.txt"), "/dev/full"}, {}, true);
    set.Stream(0) << "new";
    // The buffer is larger than this, so the failure may come at the commit.
    for (int i = 0; i < 100000; ++i) set.Stream(1) << "0123456789";
    set.Commit();
    ADD_FAILURE() << "no error";
  } catch (const OutputError& thrown) {
    error = thrown;
  }
  EXPECT_FALSE(error.usage());
  EXPECT_NE(std::string(error.what()).find("cannot write `/dev/full`: No space left"),
            std::string::npos)
      << error.what();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(dir.Read("a.txt"), "old");
}

TEST(OutputSetTest, AStreamIsWrittenAsItIsProducedNotHeld) {
  ScratchDir dir;
  OutputSet set({dir.PathOf("big.txt")}, {}, false);
  // With its newline each line has 1001 bytes, so 1000 of them make the 1001000 bytes expected at
  // the end.
  const std::string line(1000, 'x');
  for (int i = 0; i < 1000; ++i) set.Stream(0) << line << '\n';
  // Before the commit the bytes are already in the temporary file.
  const std::vector<std::string> temporaries = Temporaries(dir);
  ASSERT_EQ(temporaries.size(), 1U);
  struct stat status {};
  ASSERT_EQ(::stat(dir.PathOf(temporaries[0]).c_str(), &status), 0);
  // The bound leaves room for what the stream still buffers: up to 100999 of the 1001000 bytes may
  // be unwritten before the commit.
  EXPECT_GT(status.st_size, 900000);
  EXPECT_FALSE(dir.Exists("big.txt"));
  set.Commit();
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.txt"});
  EXPECT_EQ(dir.Read("big.txt").size(), 1001000U);
}

TEST(OutputSetTest, AnOutputSetDroppedUncommittedLeavesNothing) {
  ScratchDir dir;
  dir.Write("a.chr", "old");
  {
    // The inner block ends the set's life without a Commit, so its destructor has run before the
    // directory is examined.
    OutputSet set({dir.PathOf("a.chr"), dir.PathOf("a.names")}, {}, true);
    set.Stream(0) << "new";
    set.Stream(1) << "names";
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.chr"});
  EXPECT_EQ(dir.Read("a.chr"), "old");
}

TEST(OutputSetTest, TemporaryNamesStayWithinTheNameLimit) {
  ScratchDir dir;
  // File names on common Linux file systems are limited to 255 bytes. A temporary name that simply
  // added to the output's name would no longer fit at the longest length, though the output itself
  // does.
  for (const std::size_t length : {200U, 237U, 250U, 255U}) {
    const std::string name(length, 'n');
    WriteOutputs({{dir.PathOf(name), "x"}}, {}, false);
    EXPECT_EQ(dir.Read(name), "x") << length;
    EXPECT_TRUE(Temporaries(dir).empty()) << length;
  }
}

TEST(OutputSetTest, WithoutForceTheRenameRefusesAFileThatAppearedMeanwhile) {
  ScratchDir dir;
  // Neither name exists yet, so the constructor's checks pass and the conflict can show only at
  // the rename.
  OutputSet set({dir.PathOf("a.chr"), dir.PathOf("a.names")}, {}, false);
  set.Stream(0) << "mine";
  set.Stream(1) << "my names";
  dir.Write("a.chr", "theirs");  // another run got there first
  try {
    set.Commit();
    ADD_FAILURE() << "no error";
  } catch (const OutputError& error) {
    EXPECT_TRUE(error.usage());
    EXPECT_NE(std::string(error.what()).find("exists; --force replaces it"), std::string::npos);
  }
  // The names renamed first are taken back: nothing of this set is left.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.chr"});
  EXPECT_EQ(dir.Read("a.chr"), "theirs");
}

TEST(OutputSetTest, AFailedRenameLeavesTheOldSet) {
  ScratchDir dir;
  dir.Write("a.chr", "old chr");
  dir.Write("a.names", "old names");
  dir.Write("a.sites", "old sites");
  // Renaming runs from the last output to the first: a.sites, a.names, then a.chr. When a.chr
  // fails, the other two already hold the new contents and must be put back.
  OutputSet set({dir.PathOf("a.chr"), dir.PathOf("a.names"), dir.PathOf("a.sites")}, {}, true);
  set.Stream(0) << "new chr";
  set.Stream(1) << "new names";
  set.Stream(2) << "new sites";
  // The first file, renamed last, cannot be replaced any more.
  ASSERT_EQ(::unlink(dir.PathOf("a.chr").c_str()), 0);
  // A rename cannot put a regular file over a directory, so this makes the last rename fail even
  // though replacing is allowed.
  ASSERT_EQ(::mkdir(dir.PathOf("a.chr").c_str(), 0755), 0);
  dir.Write("a.chr/keep", "");
  EXPECT_THROW(set.Commit(), OutputError);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.chr", "a.names", "a.sites"}));
  EXPECT_EQ(dir.Read("a.names"), "old names");
  EXPECT_EQ(dir.Read("a.sites"), "old sites");
}

TEST(OutputSetTest, ADanglingLinkIsReplacedOnlyWithForce) {
  ScratchDir dir;
  // A link whose target is missing looks absent to stat but still occupies the name. Unlike a link
  // to an existing file, it is not followed: with replacing, the link itself gives way to a
  // regular file and `nowhere` is not created.
  ASSERT_EQ(::symlink("nowhere", dir.PathOf("out.txt").c_str()), 0);
  const OutputError error = ErrorOf({{dir.PathOf("out.txt"), "x"}}, {}, false);
  EXPECT_TRUE(error.usage());
  EXPECT_NE(std::string(error.what()).find("symbolic link to a missing file"), std::string::npos);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
  EXPECT_FALSE(dir.Exists("nowhere"));

  WriteOutputs({{dir.PathOf("out.txt"), "x"}}, {}, true);
  struct stat status {};
  ASSERT_EQ(::lstat(dir.PathOf("out.txt").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(dir.Read("out.txt"), "x");
}

TEST(OutputSetTest, ARegularFileUnderDevIsAFileLikeAnyOther) {
  if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
  // This file lies outside a scratch directory, so the process id keeps parallel runs apart and
  // the test unlinks it by hand.
  const std::string path = "/dev/shm/vek-output-test-" + std::to_string(::getpid()) + ".chr";
  {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ASSERT_GE(std::fputs("old contents, longer than the new", file), 0);
    ASSERT_EQ(std::fclose(file), 0);
  }
  const OutputError error = ErrorOf({{path, "new"}}, {}, false);
  EXPECT_TRUE(error.usage());
  EXPECT_NE(std::string(error.what()).find("exists"), std::string::npos);
  WriteOutputs({{path, "new"}}, {}, true);
  FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  // The buffer is larger than the 33 bytes of old contents, so a tail left by writing in place
  // without truncating would show up in the comparison.
  std::string read(64, '\0');
  read.resize(std::fread(read.data(), 1, read.size(), file));
  static_cast<void>(std::fclose(file));
  static_cast<void>(::unlink(path.c_str()));
  EXPECT_EQ(read, "new") << "replaced whole, no old tail";
}

TEST(OutputSetTest, AnInheritedDescriptorIsWrittenThroughKeepingItsAppending) {
  ScratchDir dir;
  dir.Write("log.txt", "before\n");
  const int fd = ::open(dir.PathOf("log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Both spellings go through the same descriptor in turn, so the first write must leave it open
  // for the second. The close after the loop would fail if either had closed it.
  for (const std::string& path :
       {"/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd)}) {
    WriteOutputs({{path, "added\n"}}, {}, false);
  }
  ASSERT_EQ(::close(fd), 0);
  EXPECT_EQ(dir.Read("log.txt"), "before\nadded\nadded\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"log.txt"});
}

TEST(OutputSetTest, AFifoIsWrittenDirectlyByItsType) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.PathOf("pipe").c_str(), 0600), 0);
  std::string read;
  // Opening a FIFO for writing normally blocks until a reader opens it, so the reading end needs a
  // thread of its own.
  std::thread reader([&] {
    const int fd = ::open(dir.PathOf("pipe").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::array<char, 256> buffer{};
    // read returns 0 only when no writer holds the pipe any more, so the join below depends on
    // WriteOutputs having closed its end.
    for (ssize_t n = 0; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      read.append(buffer.data(), static_cast<std::size_t>(n));
    }
    static_cast<void>(::close(fd));
  });
  WriteOutputs({{dir.PathOf("pipe"), "through the pipe\n"}}, {}, false);
  // Joining before the comparison also keeps the two threads from using the string at the same
  // time.
  reader.join();
  EXPECT_EQ(read, "through the pipe\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"pipe"});
}

}  // namespace
}  // namespace vek::cli
