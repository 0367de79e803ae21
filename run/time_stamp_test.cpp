#include "run/time_stamp.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/console.h"
#include "base/console_device.h"
#include "base/fatal_error.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

TEST(TwoDigitsTest, PadsOnlySingleDigits) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(10), "10");
  EXPECT_EQ(TwoDigits(1997), "1997");
}

TEST(WriteTimeStampTest, Lines) {
  struct Case {
    CalendarDate date;
    ClockTime time;
    const char* line;
  };
  const Case cases[] = {
      {{1997, 3, 7, 5}, {9, 5, 0, 7}, "Date = Friday, 3/7/1997; Time = 09:05:00.07\n"},
      {{2026, 12, 22, 2}, {0, 0, 0, 0}, "Date = Tuesday, 12/22/2026; Time = 00:00:00.00\n"},
      {{2000, 1, 30, 0}, {23, 59, 59, 99}, "Date = Sunday, 1/30/2000; Time = 23:59:59.99\n"},
      {{1999, 10, 1, 3}, {12, 30, 5, 5}, "Date = Wednesday, 10/1/1999; Time = 12:30:05.05\n"},
      {{1999, 9, 9, 6}, {1, 2, 3, 40}, "Date = Saturday, 9/9/1999; Time = 01:02:03.40\n"},
  };
  for (const Case& c : cases) {
    test::PinnedClock clock;
    clock.date = c.date;
    clock.time = c.time;
    MemoryConsoleDevice device;
    Console console(device, {});
    WriteTimeStamp(console, clock);
    EXPECT_EQ(device.output(), c.line);
  }
}

// The date goes out before the clock is read: a stamp at midnight pairs one
// day's date with the next day's time, never the other way round.
class OrderCheckingClock : public Clock {
 public:
  explicit OrderCheckingClock(const MemoryConsoleDevice& out) : out_(out) {}
  CalendarDate ReadDate() override {
    EXPECT_EQ(out_.output(), "");
    return {1997, 3, 7, 5};
  }
  ClockTime ReadTime() override {
    EXPECT_EQ(out_.output(), "Date = Friday, 3/7/1997; ");
    return {0, 0, 0, 1};
  }

 private:
  const MemoryConsoleDevice& out_;
};

TEST(WriteTimeStampTest, WritesTheDateBeforeReadingTheClock) {
  MemoryConsoleDevice device;
  Console console(device, {});
  OrderCheckingClock clock(device);
  WriteTimeStamp(console, clock);
  EXPECT_EQ(device.output(), "Date = Friday, 3/7/1997; Time = 00:00:00.01\n");
}

TEST(WriteTimeStampTest, DayOutsideTheWeekIsAnIndexError) {
  test::PinnedClock clock;
  clock.date.dayOfWeek = 7;
  MemoryConsoleDevice device;
  Console console(device, {});
  try {
    WriteTimeStamp(console, clock);
    FAIL();
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), kIndexOutOfRange);
  }
}

TEST(SystemClockTest, ReadsPlausibleValues) {
  SystemClock clock;
  CalendarDate date = clock.ReadDate();
  ClockTime time = clock.ReadTime();
  EXPECT_GE(date.year, 2000);
  EXPECT_LE(date.dayOfWeek, 6);
  EXPECT_GE(date.month, 1);
  EXPECT_LE(date.month, 12);
  EXPECT_LE(time.hour, 23);
  EXPECT_LE(time.hundredths, 99);
}

}  // namespace
}  // namespace vek
