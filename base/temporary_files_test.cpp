#include "base/temporary_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

TEST(TemporaryPathTest, TheTableIsBoundedAndASlotIsFreedWhenReleased) {
  std::vector<TemporaryPath> paths;
  for (std::size_t i = 0; i < kTemporarySlots; ++i) {
    paths.emplace_back("/tmp/vek-test-" + std::to_string(i));
    EXPECT_TRUE(paths.back().registered());
  }
  EXPECT_THROW(TemporaryPath("/tmp/one-too-many"), std::length_error);
  paths.front().Release();
  EXPECT_FALSE(paths.front().registered());
  TemporaryPath again("/tmp/again");
  EXPECT_TRUE(again.registered());
  // A moved path keeps its slot; the moved-from one holds none.
  TemporaryPath moved(std::move(again));
  EXPECT_TRUE(moved.registered());
  EXPECT_FALSE(again.registered());  // NOLINT(bugprone-use-after-move): what is tested
}

TEST(TemporaryPathTest, APathTooLongForTheTableIsRefused) {
  EXPECT_THROW(TemporaryPath(std::string(PATH_MAX, 'x')), std::length_error);
  const TemporaryPath fits(std::string(PATH_MAX - 1, 'x'));
  EXPECT_TRUE(fits.registered());
}

/// In a child: registers `temporary`, then raises `signal` (under a hold
/// when `held`, leaving a mark after the raise), and exits 0 if it survives.
void RaiseWithTemporary(const std::string& temporary, const std::string& mark, int signal,
                        bool held) {
  InstallTerminationCleanup();
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr || std::fclose(file) != 0) ::_exit(3);
  const TemporaryPath registered(temporary);
  if (held) {
    const TerminationHold hold;
    static_cast<void>(std::raise(signal));
    std::FILE* after = std::fopen(mark.c_str(), "w");  // still running under the hold
    if (after == nullptr || std::fclose(after) != 0) ::_exit(4);
  } else {
    static_cast<void>(std::raise(signal));
  }
  ::_exit(0);
}

TEST(TerminationCleanupDeathTest, ASignalRemovesTheRegisteredFilesAndExitsWithItsCode) {
  struct Case {
    int signal;
    int code;
    bool held;
  };
  for (const Case& c : {Case{SIGTERM, 143, false}, Case{SIGINT, 130, false},
                        Case{SIGHUP, 129, false}, Case{SIGTERM, 143, true}}) {
    const test::ScratchDir dir;
    const std::string temporary = dir.PathOf(".out.vekabcdef");
    const std::string mark = dir.PathOf("mark");
    EXPECT_EXIT(RaiseWithTemporary(temporary, mark, c.signal, c.held),
                ::testing::ExitedWithCode(c.code), "")
        << c.signal;
    EXPECT_FALSE(dir.Exists(".out.vekabcdef")) << c.signal;
    // Under a hold the signal waits for the hold to end.
    EXPECT_EQ(dir.Exists("mark"), c.held) << c.signal;
  }
}

TEST(TerminationCleanupDeathTest, TheNoteIsWrittenBeforeTheCleanUp) {
  const test::ScratchDir dir;
  const std::string temporary = dir.PathOf(".out.vekabcdef");
  EXPECT_EXIT(
      {
        SetTerminationNote("vek: stopped from outside\n");
        RaiseWithTemporary(temporary, dir.PathOf("mark"), SIGTERM, false);
      },
      ::testing::ExitedWithCode(143), "^vek: stopped from outside\n$");
  EXPECT_FALSE(dir.Exists(".out.vekabcdef"));
}

}  // namespace
}  // namespace vek
