/*
 * Checks the text of a progress line for given counts and times, then what TerminalProgress
 * writes, with a temporary file in the terminal's place. The line cases pass their seconds in and
 * need no clock. The terminal cases run in real time and read the file only after the inner scope
 * has closed, when the step has ended and the drawing thread is joined.
 */
#include "network/execution/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace vek::network {
namespace {

struct LineCase {
  const char* name;
  std::uint64_t done;
  std::uint64_t total;
  double seconds;
  std::string expected;
};

TEST(ProgressLineTest, NameBarShareRateAndTimeLeft) {
  // In the first case 0.25 * 30 is 7.5, hence 7 marks. In the large one 99 million items are left
  // at 1 M/s, which is 99 s or 1:39.
  const LineCase cases[] = {
      {"a quarter", 250, 1000, 10.0,
       "distances    [#######.......................]  25.0 %  25/s  0:30 left"},
      {"all done, not yet ended", 1000, 1000, 4.0,
       "distances    [#############################.]  99.9 %  250/s  finishing"},
      {"past the total", 1200, 1000, 4.0,
       "distances    [#############################.]  99.9 %  300/s  finishing"},
      {"nothing yet", 0, 1000, 2.0,
       "distances    [..............................]   0.0 %  0/s  0:02"},
      {"large rate, long wait", 1000000, 100000000, 1.0,
       "distances    [..............................]   1.0 %  1.0 M/s  1:39 left"},
      {"no total", 123456, 0, 2.0, "distances    123.5 k done, 61.7 k/s, 0:02"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(ProgressLine("distances", c.done, c.total, c.seconds), c.expected) << c.name;
  }
  // Hours.
  EXPECT_EQ(ProgressLine("counting", 1, 4001, 1.0),
            "counting     [..............................]   0.0 %  1/s  1:06:40 left");
}

std::string Contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  // c is an int so that EOF stays distinct from every byte value.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  return text;
}

TEST(TerminalProgressTest, DrawnAtOnceWithoutDelayAndErasedAtTheEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    TerminalProgress progress(file, std::chrono::milliseconds(0));
    // Declared after progress and so destroyed first: End erases the line before the drawing
    // thread is stopped.
    ProgressStep step(progress, "links", 10);
    step.Advance(5);
    // Begin drew the line at 0 %; this leaves the thread time to redraw it at 50 %.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  const std::string text = Contents(file);
  EXPECT_EQ(text.rfind("\rlinks        [", 0), 0U) << text;
  EXPECT_NE(text.find(" 50.0 %"), std::string::npos) << text;
  EXPECT_EQ(text.find("100.0"), std::string::npos) << text;
  // The last thing written blanks the line.
  ASSERT_GE(text.size(), 2U);
  EXPECT_EQ(text.back(), '\r');
  // After the carriage return before the last one, the first character that is no blank must be
  // the last one itself.
  EXPECT_EQ(text.find_first_not_of(' ', text.rfind('\r', text.size() - 2) + 1), text.size() - 1);
  static_cast<void>(std::fclose(file));
}

TEST(TerminalProgressTest, ShortStepsShowNothing) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    TerminalProgress progress(file);  // a second before the line shows
    // Each Begin restarts the clock, so the times of the three steps do not add up to the delay.
    for (int k = 0; k < 3; ++k) {
      ProgressStep step(progress, "counting", 3);
      step.Advance(3);
    }
  }
  EXPECT_EQ(Contents(file), "");
  static_cast<void>(std::fclose(file));
}

}  // namespace
}  // namespace vek::network
