#pragma once
// A clock that always shows the same moment, counting how often it is read.

#include "run/time_stamp.h"

namespace vek::test {

/// Friday, 7 March 1997, 09:05:00.07 unless set otherwise.
class PinnedClock : public Clock {
 public:
  CalendarDate date{1997, 3, 7, 5};
  ClockTime time{9, 5, 0, 7};
  int dateReads = 0;
  int timeReads = 0;

  CalendarDate ReadDate() override {
    ++dateReads;
    return date;
  }
  ClockTime ReadTime() override {
    ++timeReads;
    return time;
  }
};

}  // namespace vek::test
