#include "base/fatal_error.h"

#include <cstring>

namespace vek {

FatalError FatalError::FromErrno(int osError, std::string_view operation) {
  std::string what(operation);
  what += ": ";
  what += std::strerror(osError);
  // An OS error number above 254 cannot be an exit code; it never happens on
  // Linux, but the exit code must not wrap to 0 if it did.
  return FatalError(osError > 0 && osError < 255 ? osError : 254, what);
}

std::string FatalError::Report() const {
  return "Runtime error " + std::to_string(number_) + ": " + what();
}

void ThrowIndexOutOfRange(long index, long low, long high, std::string_view table) {
  throw FatalError(kIndexOutOfRange, "index " + std::to_string(index) + " out of range " +
                                         std::to_string(low) + ".." + std::to_string(high) +
                                         " in " + std::string(table));
}

void ThrowMemoryExhausted(std::string_view what) {
  throw FatalError(kMemoryExhausted, "memory exhausted: " + std::string(what));
}

}  // namespace vek
