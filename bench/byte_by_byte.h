#pragma once
// The straightforward comparison the bit-parallel distances are held
// against: one byte at a time (built with -O2).

#include <cstddef>
#include <cstdint>

namespace vek::bench {

std::uint32_t ByteByByteDifferences(const char* a, const char* b, std::size_t length);

}  // namespace vek::bench
