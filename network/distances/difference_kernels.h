#pragma once
// Counting the positions at which two encoded sequences differ: a few bit
// planes per sequence, one population count per 64 positions.
//
// A sequence is stored in blocks of kLanes words; a block holds, plane after
// plane, kLanes words of each bit plane of the symbol codes, then (with a
// mask) kLanes words of the mask (bit set: the position takes part). Two
// sequences differ at a position when some plane differs there and, with a
// mask, both mask bits are set.

#include <cstddef>
#include <cstdint>

namespace vek::network {

inline constexpr std::size_t kLanes = 4;
inline constexpr int kMaxPlanes = 8;
/// Blocks compared between two checks against the bound.
inline constexpr std::size_t kBlocksPerCheck = 8;

/// Differences between two sequences of `blocks` blocks each. Exact when at
/// most `bound`; past it, the kernel may stop early and return any count
/// above `bound`.
using DifferenceKernel = std::uint32_t (*)(const std::uint64_t* a, const std::uint64_t* b,
                                           std::size_t blocks, std::uint32_t bound);

/// Which instructions a kernel may use.
enum class KernelChoice {
  kBest,      ///< the widest this processor runs (AVX2 where present)
  kPortable,  ///< plain 64-bit operations, whatever the processor
};

/// The kernel for `planes` planes (1 .. kMaxPlanes), with or without a mask.
DifferenceKernel SelectDifferenceKernel(int planes, bool masked, KernelChoice choice);

namespace internal {
DifferenceKernel PortableKernel(int planes, bool masked);
DifferenceKernel PopcntKernel(int planes, bool masked);
DifferenceKernel Avx2Kernel(int planes, bool masked);
}  // namespace internal

}  // namespace vek::network
