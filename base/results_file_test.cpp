/*
 * Checks the exact bytes a ResultsFile leaves behind and the errors it raises when the system
 * refuses. Content tests hand a lambda to test::CaptureResults and compare the bytes it returns.
 * The tests on destruction and failure build the ResultsFile themselves, because there the moment
 * it closes or throws is what counts.
 */
#include "base/results_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "base/fatal_error.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using test::ScratchDir;

TEST(ResultsFileTest, LinesEndWithCrLfAndNumbersAreRightAligned) {
  ScratchDir dir;
  std::string bytes = test::CaptureResults(dir, [](ResultsFile& results) {
    results.WriteLine("VEK run parameters:");
    results.Write("Number of sequences = ");
    results.WriteNumber(4, 2);
    results.EndLine();
    // 1500 does not fit in 3 characters and is written whole; -7 takes the default width 0, so no
    // blank parts the two.
    results.WriteNumber(1500, 3);
    results.WriteNumber(-7);
    results.EndLine();
    results.WriteLine();
  });
  EXPECT_EQ(bytes, "VEK run parameters:\r\nNumber of sequences =  4\r\n1500-7\r\n\r\n");
}

TEST(ResultsFileTest, CreatingEmptiesAnExistingFile) {
  ScratchDir dir;
  dir.Write("results.out", "old content that must go");
  EXPECT_EQ(test::CaptureResults(dir, [](ResultsFile& results) { results.WriteLine("new"); }),
            "new\r\n");
}

TEST(ResultsFileTest, LinesReachTheFileWhenTheRunEndsWithoutClose) {
  ScratchDir dir;
  {
    // The inner scope ends without Close(), which leaves the flush to the destructor. The 6 bytes
    // stay far below the 64 KiB at which Write flushes by itself.
    ResultsFile results(dir.fd(), "out");
    results.WriteLine("kept");
    // Buffered: nothing has been written out line by line.
    EXPECT_EQ(dir.Read("out"), "");
  }
  EXPECT_EQ(dir.Read("out"), "kept\r\n");
}

TEST(ResultsFileTest, LargeOutputIsWrittenWhole) {
  ScratchDir dir;
  std::string line(999, 'x');
  std::string bytes = test::CaptureResults(dir, [&](ResultsFile& results) {
    // At 1001 bytes a line the buffer first passes 65536 on the 66th line, so several flushes
    // happen inside the loop.
    for (int i = 0; i < 1000; ++i) results.WriteLine(line);
  });
  EXPECT_EQ(bytes.size(), 1000u * 1001u);
}

TEST(ResultsFileTest, FailuresAreFatalWithTheOsErrorNumber) {
  ScratchDir dir;
  try {
    ResultsFile results(dir.fd(), "no/such/dir/out");
    FAIL();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), ENOENT);
    EXPECT_EQ(
        error.Report(),
        "Runtime error 2: cannot create results file `no/such/dir/out`: No such file or directory");
  }
  ::mkdirat(dir.fd(), "adir", 0700);
  try {
    ResultsFile results(dir.fd(), "adir");
    FAIL();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), EISDIR);
  }
  try {
    // The device opens normally but refuses writes. The x waits in the buffer, so the error first
    // shows in Close(); the destructor then tries again and swallows the second failure.
    ResultsFile results(AT_FDCWD, "/dev/full");
    results.WriteLine("x");
    results.Close();
    FAIL();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), ENOSPC);
    EXPECT_EQ(error.Report(),
              "Runtime error 28: cannot write results file `/dev/full`: No space left on device");
  }
}

}  // namespace
}  // namespace vek
