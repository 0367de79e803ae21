#pragma once
// Number layout in every text the system writes: right-aligned in a field,
// padded with blanks, never cut when longer; or plain, just its digits.

#include <cstdint>
#include <string>

namespace vek {

/// The decimal digits of `value`, preceded by as many blanks as it lacks of `width`.
std::string RightAligned(std::int64_t value, int width);

/// The decimal digits of `value`, nothing else.
inline std::string Plain(std::int64_t value) { return std::to_string(value); }

}  // namespace vek
