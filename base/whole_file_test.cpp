#include "base/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/beside_path.h"
#include "base/located_error.h"
#include "base/memory_limit.h"
#include "base/temporary_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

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

std::size_t PageBytes() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

/// `bytes` through a pipe, written by a thread of its own, as standard input
/// comes from a pipe: `read` is given the pipe's name under /dev/fd.
template <typename Read>
void ThroughAPipe(const std::string& bytes, Read read) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t count = ::write(ends[1], bytes.data() + written, bytes.size() - written);
      if (count <= 0) break;
      written += static_cast<std::size_t>(count);
    }
    ::close(ends[1]);
  });
  read("/dev/fd/" + std::to_string(ends[0]));
  writer.join();
  ::close(ends[0]);
}

// A regular file is mapped, anything else read whole: the bytes are the
// same either way, across pages.
TEST(InputTextTest, HoldsEveryByteMappedOrRead) {
  ScratchDir dir;
  const std::size_t page = PageBytes();
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, page - 1, page, page + 1, std::size_t{300001}}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    dir.Write("f", bytes);
    const InputText file(dir.PathOf("f"));
    EXPECT_EQ(file.text(), bytes);
    EXPECT_EQ(file.mapped(), size > 0) << "an empty file has nothing to map";
    ThroughAPipe(bytes, [&](const std::string& path) {
      const InputText piped(path);
      EXPECT_FALSE(piped.mapped());
      EXPECT_EQ(piped.text(), bytes);
    });
  }
}

TEST(InputTextTest, RefusesAsReadInputFileRefuses) {
  ScratchDir dir;
  ASSERT_EQ(::mkdirat(dir.fd(), "folder", 0700), 0);
  for (const std::string& path : {dir.PathOf("missing"), dir.PathOf("folder")}) {
    SCOPED_TRACE(path);
    std::string expected;
    try {
      ReadInputFile(path);
    } catch (const FileReadError& error) {
      expected = Described(error) + " " + std::to_string(error.number());
    }
    ASSERT_FALSE(expected.empty());
    try {
      const InputText input(path);
      ADD_FAILURE() << "read";
    } catch (const FileReadError& error) {
      EXPECT_EQ(Described(error) + " " + std::to_string(error.number()), expected);
    }
  }
}

// A pass lets go of the whole pages behind it once it has gone a step
// further, and the bytes read again are the file's.
TEST(InputTextTest, APassLetsGoOfThePagesBehindIt) {
  ScratchDir dir;
  const std::size_t page = PageBytes();
  const std::string bytes = Pattern(64 * page);
  dir.Write("f", bytes);
  const InputText input(dir.PathOf("f"));
  ASSERT_TRUE(input.mapped());
  const char* begin = input.text().data();
  std::size_t sum = 0;
  for (std::size_t at = 0; at < bytes.size(); at += page)
    sum += static_cast<unsigned char>(begin[at]);
  EXPECT_GT(sum, 0U);
  ASSERT_EQ(test::ResidentBytes(begin), bytes.size()) << "every page touched";

  TextPass pass(input, 4 * page);
  pass.Reached(begin + 4 * page - 1);
  EXPECT_EQ(test::ResidentBytes(begin), bytes.size()) << "less than a step: nothing goes";
  pass.Reached(begin + 10 * page + 5);
  EXPECT_EQ(test::ResidentBytes(begin), bytes.size() - 10 * page) << "the page of the place stays";
  pass.Reached(begin + 13 * page);
  EXPECT_EQ(test::ResidentBytes(begin), bytes.size() - 10 * page) << "within a step of the last";
  EXPECT_EQ(input.text(), bytes) << "read again from the file";
  TextPass again(input, page);
  again.Reached(begin + bytes.size());
  EXPECT_EQ(test::ResidentBytes(begin), 0U);
  // A text held in memory, or a pass without an input, lets go of nothing.
  TextPass none;
  none.Reached(begin + bytes.size());
  EXPECT_EQ(input.text(), bytes);
  ThroughAPipe(bytes, [&](const std::string& path) {
    const InputText piped(path);
    TextPass over(piped, page);
    over.Reached(piped.text().data() + piped.text().size());
    EXPECT_EQ(piped.text(), bytes);
  });
}

// A mapped file cut short while it is read is the input's fault, told with
// its name, not a crash; a temporary file of the run goes with it. A bus
// error outside every mapped input keeps its default action.
TEST(InputTextDeathTest, AFileCutShortUnderItsReaderIsTheInputsFault) {
  // Forked, so that the child sees the same scratch directory.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  ScratchDir dir;
  const std::size_t page = PageBytes();
  dir.Write("f", Pattern(4 * page));
  dir.Write("partial.tmp", "x");
  const std::string path = dir.PathOf("f");
  EXPECT_EXIT(
      {
        const TemporaryPath temporary(dir.PathOf("partial.tmp"));
        const InputText file(path);
        if (::truncate(path.c_str(), 0) != 0) ::_exit(9);
        volatile char last = file.text()[3 * page];
        static_cast<void>(last);
        ::_exit(0);
      },
      ::testing::ExitedWithCode(1), "vek: " + path + ": the file was cut short while it was read");
  EXPECT_FALSE(dir.Exists("partial.tmp"));
  EXPECT_EXIT(
      {
        dir.Write("g", Pattern(page));
        const InputText file(dir.PathOf("g"));
        static_cast<void>(::raise(SIGBUS));
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGBUS), "");
  GTEST_FLAG_SET(death_test_style, style);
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
