#include "base/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/beside_path.h"
#include "base/located_error.h"
#include "base/memory_limit.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

using test::ScratchDir;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

TEST(WholeFileTest, ReadsEveryByteAcrossBlocks) {
  ScratchDir dir;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                           std::size_t{65537}, std::size_t{300001}}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    dir.Write("f", bytes);
    EXPECT_EQ(ReadWholeFile(dir.PathOf("f")), bytes);
    EXPECT_EQ(ReadWholeFile(dir.PathOf("f"), size), bytes) << "a file of exactly the limit";
  }
}

TEST(WholeFileTest, RefusesWithTheNameTheProblemAndTheErrorNumber) {
  ScratchDir dir;
  ASSERT_EQ(::mkdirat(dir.fd(), "folder", 0700), 0);
  dir.Write("big", Pattern(1000));
  struct Refusal {
    std::string path;
    std::size_t maxBytes;
    int number;
    std::string problem;
  };
  const std::vector<Refusal> refusals = {
      {dir.PathOf("missing"), kAnyFileSize, ENOENT,
       std::string("cannot open: ") + std::strerror(ENOENT)},
      {dir.PathOf("folder"), kAnyFileSize, EISDIR,
       std::string("cannot read: ") + std::strerror(EISDIR)},
      // A regular file by its size, before a byte is read.
      {dir.PathOf("big"), 999, EFBIG, "cannot read: larger than the 999 bytes that can be read"},
      // A device without end, as it is read.
      {"/dev/zero", 200000, EFBIG, "cannot read: larger than the 200000 bytes that can be read"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.path);
    try {
      ReadWholeFile(r.path, r.maxBytes);
      ADD_FAILURE() << "read";
    } catch (const FileReadError& error) {
      EXPECT_EQ(error.path(), r.path);
      EXPECT_EQ(error.number(), r.number);
      EXPECT_EQ(error.problem(), r.problem);
      EXPECT_TRUE(error.problem().ends_with(": " + error.reason())) << error.reason();
      EXPECT_EQ(std::string(error.what()), r.problem);
      // vek's located error, placed in the file.
      EXPECT_EQ(error.file(), r.path);
      EXPECT_EQ(error.fault(), Fault::kInput);
      EXPECT_EQ(Described(error), r.path + ": " + r.problem);
    }
  }
}

// The two bounds: a small file's fixed one, the input's a quarter of the
// memory, whose excess is the memory's fault.
TEST(WholeFileTest, SmallFilesAndInputsHaveTheirBounds) {
  ScratchDir dir;
  const std::string exact(kSmallFileBytes, 'a');
  dir.Write("exact", exact);
  EXPECT_EQ(ReadSmallFile(dir.PathOf("exact")).size(), kSmallFileBytes);
  dir.Write("over", exact + "a");
  for (const std::string& path : {dir.PathOf("over"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    try {
      ReadSmallFile(path);
      ADD_FAILURE() << "read";
    } catch (const FileReadError& error) {
      EXPECT_EQ(error.number(), EFBIG);
      EXPECT_EQ(error.fault(), Fault::kInput);
      EXPECT_EQ(error.problem(),
                "cannot read: larger than the 16 MiB that a colour, traits or names file may have");
    }
  }
  // The memory available moves with the other processes: a quarter of it
  // within a fifth.
  const std::size_t bound = InputReadBound();
  const std::int64_t memory = ProcessMemoryLimit();
  ASSERT_GT(memory, 0);
  EXPECT_NEAR(static_cast<double>(bound) / static_cast<double>(memory), 0.25, 0.05);
  EXPECT_EQ(ReadInputFile(dir.PathOf("exact")), exact);
  // What does not fit in memory is the memory's fault, whatever its cause.
  EXPECT_EQ(FileReadError("f", "cannot read", "does not fit in memory", ENOMEM).fault(),
            Fault::kMemory);
}

TEST(BesidePathTest, OneRuleForEveryName) {
  struct Case {
    std::string path;
    bool sequenceExtension;
    std::string names;
  };
  const std::vector<Case> cases = {
      {"out.chr", true, "out.names"},
      {"d/out.chr", true, "d/out.names"},
      {"x.CHR", true, "x.names"},
      {"x.Chr", true, "x.names"},
      {"a.b.chr", true, "a.b.names"},
      {"out", false, "out.names"},
      {"out.txt", false, "out.txt.names"},
      {"d/.chr", false, "d/.chr.names"},
      {".chr", false, ".chr.names"},
      {"dir.chr/out", false, "dir.chr/out.names"},
      {"dir.chr/", false, "dir.chr/.names"},
      {"chr", false, "chr.names"},
      {"a.chr.gz", false, "a.chr.gz.names"},
      {"/dev/stdout", false, "/dev/stdout.names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HasSequenceFileExtension(c.path), c.sequenceExtension);
    EXPECT_EQ(BesidePath(c.path, ".names"), c.names);
    EXPECT_EQ(BesidePath(c.path, ".sites"),
              c.names.substr(0, c.names.size() - std::string(".names").size()) + ".sites");
  }
}

}  // namespace
}  // namespace vek
