#include "tests/support/stamp_mask.h"

namespace vek::test {

std::string MaskStamps(const std::string& text) {
  // A stamp runs from "Date = " to the hundredths after "; Time = hh:mm:ss.".
  static const std::string kDate = "Date = ";
  static const std::string kTime = "; Time = ";
  std::string masked;
  std::size_t from = 0;
  for (std::size_t at = text.find(kDate); at != std::string::npos; at = text.find(kDate, from)) {
    const std::size_t time = text.find(kTime, at);
    const std::size_t end =
        time == std::string::npos ? std::string::npos : time + kTime.size() + 11;
    if (end == std::string::npos || end > text.size() || text.find('\n', at) < end) {
      masked.append(text, from, at + kDate.size() - from);
      from = at + kDate.size();
      continue;
    }
    masked.append(text, from, at - from);
    masked += "<stamp>";
    from = end;
  }
  masked.append(text, from, std::string::npos);
  return masked;
}

}  // namespace vek::test
