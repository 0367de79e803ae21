/*
 * Counts the positions at which two bit-plane rows differ, using plain 64-bit words and popcount.
 * A selector turns a plane count known only at run time into one of eight instantiations with
 * fixed inner loops, and hands it back as a function pointer.
 */
#pragma once
// The scalar kernel, compiled into more than one translation unit with
// different instruction sets: internal linkage keeps the copies apart.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "network/distances/difference_kernels.h"

namespace vek::network::internal {

template <int kPlanes, bool kMasked>
static std::uint32_t ScalarDifferences(const std::uint64_t* a, const std::uint64_t* b,
                                       std::size_t blocks, std::uint32_t bound) {
  constexpr std::size_t kStride = kLanes * (kPlanes + (kMasked ? 1 : 0));
  std::uint32_t count = 0;
  for (std::size_t begin = 0; begin < blocks; begin += kBlocksPerCheck) {
    const std::size_t end = std::min(blocks, begin + kBlocksPerCheck);
    for (std::size_t block = begin; block < end; ++block) {
      const std::uint64_t* x = a + block * kStride;
      const std::uint64_t* y = b + block * kStride;
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        std::uint64_t differ = 0;
        for (std::size_t plane = 0; plane < static_cast<std::size_t>(kPlanes); ++plane) {
          // Two codes differ as soon as one of their bits does, so OR-ing the planes counts a
          // position once: codes 1 and 2 differ in two planes but add 1.
          differ |= x[plane * kLanes + lane] ^ y[plane * kLanes + lane];
        }
        if constexpr (kMasked) {
          differ &= x[kPlanes * kLanes + lane] & y[kPlanes * kLanes + lane];
        }
        count += static_cast<std::uint32_t>(std::popcount(differ));
      }
    }
    // Tested once per group of blocks, so a result above bound may be a partial count; with
    // UINT32_MAX the loop runs to the end.
    if (count > bound) return count;
  }
  return count;
}

template <bool kMasked>
static DifferenceKernel ScalarKernelFor(int planes) {
  switch (planes) {
    case 1:
      return &ScalarDifferences<1, kMasked>;
    case 2:
      return &ScalarDifferences<2, kMasked>;
    case 3:
      return &ScalarDifferences<3, kMasked>;
    case 4:
      return &ScalarDifferences<4, kMasked>;
    case 5:
      return &ScalarDifferences<5, kMasked>;
    case 6:
      return &ScalarDifferences<6, kMasked>;
    case 7:
      return &ScalarDifferences<7, kMasked>;
    // Eight planes number all 256 values of a byte; a count outside 1 to 7 lands here too.
    default:
      return &ScalarDifferences<8, kMasked>;
  }
}

}  // namespace vek::network::internal
