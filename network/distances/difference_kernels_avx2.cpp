// Built with AVX2 enabled; chosen at run time only where the processor has it.
#include <immintrin.h>

#include <algorithm>

#include "network/distances/difference_kernels.h"

namespace vek::network::internal {

namespace {

/// Per byte, the count of its set bits (nibble lookup, two shuffles).
inline __m256i ByteCounts(__m256i value) {
  const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2,
                                         1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i low = _mm256_set1_epi8(0x0f);
  const __m256i lo = _mm256_and_si256(value, low);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(value, 4), low);
  return _mm256_add_epi8(_mm256_shuffle_epi8(table, lo), _mm256_shuffle_epi8(table, hi));
}

template <int kPlanes, bool kMasked>
std::uint32_t Avx2Differences(const std::uint64_t* a, const std::uint64_t* b, std::size_t blocks,
                              std::uint32_t bound) {
  static_assert(kLanes * 64 == 256, "one block is one 256-bit vector per plane");
  // At most kBlocksPerCheck blocks between two sums: a byte counts at most
  // 8 per block, so the byte sums cannot overflow.
  static_assert(kBlocksPerCheck * 8 < 256, "byte sums must not overflow");
  constexpr std::size_t kStride = kLanes * (kPlanes + (kMasked ? 1 : 0));
  std::uint64_t count = 0;
  for (std::size_t begin = 0; begin < blocks; begin += kBlocksPerCheck) {
    const std::size_t end = std::min(blocks, begin + kBlocksPerCheck);
    __m256i bytes = _mm256_setzero_si256();
    for (std::size_t block = begin; block < end; ++block) {
      const std::uint64_t* x = a + block * kStride;
      const std::uint64_t* y = b + block * kStride;
      __m256i differ = _mm256_setzero_si256();
      for (std::size_t plane = 0; plane < static_cast<std::size_t>(kPlanes); ++plane) {
        const __m256i vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + plane * kLanes));
        const __m256i vy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + plane * kLanes));
        differ = _mm256_or_si256(differ, _mm256_xor_si256(vx, vy));
      }
      if constexpr (kMasked) {
        const __m256i mx =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + kPlanes * kLanes));
        const __m256i my =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + kPlanes * kLanes));
        differ = _mm256_and_si256(differ, _mm256_and_si256(mx, my));
      }
      bytes = _mm256_add_epi8(bytes, ByteCounts(differ));
    }
    const __m256i sums = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    count += static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
             static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
             static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
             static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
    if (count > bound)
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
  }
  return static_cast<std::uint32_t>(count);
}

template <bool kMasked>
DifferenceKernel Avx2KernelFor(int planes) {
  switch (planes) {
    case 1:
      return &Avx2Differences<1, kMasked>;
    case 2:
      return &Avx2Differences<2, kMasked>;
    case 3:
      return &Avx2Differences<3, kMasked>;
    case 4:
      return &Avx2Differences<4, kMasked>;
    case 5:
      return &Avx2Differences<5, kMasked>;
    case 6:
      return &Avx2Differences<6, kMasked>;
    case 7:
      return &Avx2Differences<7, kMasked>;
    default:
      return &Avx2Differences<8, kMasked>;
  }
}

}  // namespace

DifferenceKernel Avx2Kernel(int planes, bool masked) {
  return masked ? Avx2KernelFor<true>(planes) : Avx2KernelFor<false>(planes);
}

}  // namespace vek::network::internal
