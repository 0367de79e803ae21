#include "run/time_stamp.h"

#include <sys/time.h>

#include <ctime>

#include "base/console.h"
#include "base/fatal_error.h"

namespace vek {

namespace {

struct LocalNow {
  std::tm fields{};
  long microseconds = 0;
};

LocalNow ReadLocalNow() {
  LocalNow now;
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  std::time_t seconds = tv.tv_sec;
  ::localtime_r(&seconds, &now.fields);
  now.microseconds = tv.tv_usec;
  return now;
}

}  // namespace

CalendarDate SystemClock::ReadDate() {
  LocalNow now = ReadLocalNow();
  return {static_cast<std::uint16_t>(now.fields.tm_year + 1900),
          static_cast<std::uint16_t>(now.fields.tm_mon + 1),
          static_cast<std::uint16_t>(now.fields.tm_mday),
          static_cast<std::uint16_t>(now.fields.tm_wday)};
}

ClockTime SystemClock::ReadTime() {
  LocalNow now = ReadLocalNow();
  return {static_cast<std::uint16_t>(now.fields.tm_hour),
          static_cast<std::uint16_t>(now.fields.tm_min),
          // A leap second reads as 60; the clock's second field stops at 59.
          static_cast<std::uint16_t>(now.fields.tm_sec > 59 ? 59 : now.fields.tm_sec),
          static_cast<std::uint16_t>(now.microseconds / 10000)};
}

std::string TwoDigits(std::uint16_t n) {
  std::string text = std::to_string(n);
  if (text.size() == 1) text.insert(text.begin(), '0');
  return text;
}

void WriteTimeStamp(Console& console, Clock& clock) {
  // The date is read and written before the clock is read, so a line written
  // at midnight can pair one day's date with the next day's time.
  CalendarDate date = clock.ReadDate();
  CheckIndex(date.dayOfWeek, 0, 6, "DayNames");
  std::string line = "Date = ";
  line += kDayNames[date.dayOfWeek];
  line += ", " + std::to_string(date.month) + "/" + std::to_string(date.day) + "/" +
          std::to_string(date.year) + "; ";
  console.Write(line);
  ClockTime time = clock.ReadTime();
  console.WriteLine("Time = " + TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" +
                    TwoDigits(time.second) + "." + TwoDigits(time.hundredths));
}

}  // namespace vek
