#include "bench/byte_by_byte.h"

namespace vek::bench {

std::uint32_t ByteByByteDifferences(const char* a, const char* b, std::size_t length) {
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) ++count;
  }
  return count;
}

}  // namespace vek::bench
