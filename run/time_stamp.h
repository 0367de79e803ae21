#pragma once
// The time stamp line that follows each run label on the console:
// "Date = Friday, 3/7/1997; Time = 09:05:00.07".

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

class Console;

struct CalendarDate {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t dayOfWeek = 0;  ///< 0 for Sunday
};

struct ClockTime {
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t hundredths = 0;
};

/// The local calendar and clock; tests pin it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate ReadDate() = 0;
  virtual ClockTime ReadTime() = 0;
};

/// The system's local calendar and clock.
class SystemClock : public Clock {
 public:
  CalendarDate ReadDate() override;
  ClockTime ReadTime() override;
};

inline constexpr std::array<std::string_view, 7> kDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

/// The decimal digits of n, with a "0" in front when there is only one.
std::string TwoDigits(std::uint16_t n);

/// Writes one console line with the date, read first, and then the time.
void WriteTimeStamp(Console& console, Clock& clock);

}  // namespace vek
