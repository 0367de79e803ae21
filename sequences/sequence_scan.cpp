#include "sequences/sequence_scan.h"

#include <bit>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace vek {

namespace {

/// Setting bit 5 turns 'A' .. 'Z' into 'a' .. 'z' and leaves 'a' .. 'z' as
/// they are; no other byte lands in 'a' .. 'z'.
constexpr unsigned char kCaseBit = 0x20;

bool IsSequenceCharacter(unsigned char byte, bool gapsAllowed) {
  const auto folded = static_cast<unsigned char>(byte | kCaseBit);
  return (folded >= 'a' && folded <= 'z') || (gapsAllowed && byte == '-');
}

}  // namespace

std::size_t LeadingSequenceCharacters(const unsigned char* bytes, std::size_t size,
                                      bool gapsAllowed) {
  std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  // Sixteen bytes at a time. A byte b is a letter when (b | 0x20) - 'a' is
  // below 26 as an unsigned byte; flipping the sign bit turns that unsigned
  // comparison into the signed one SSE2 has.
  const __m128i caseBit = _mm_set1_epi8(static_cast<char>(kCaseBit));
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
  const __m128i letterLimit = _mm_set1_epi8(static_cast<char>(26 - 0x80));
  const __m128i gap = _mm_set1_epi8('-');
  const __m128i gapTaken = _mm_set1_epi8(static_cast<char>(gapsAllowed ? 0xff : 0));
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i folded = _mm_add_epi8(_mm_or_si128(chunk, caseBit), shift);
    __m128i good = _mm_cmplt_epi8(folded, letterLimit);
    good = _mm_or_si128(good, _mm_and_si128(_mm_cmpeq_epi8(chunk, gap), gapTaken));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(good));
    if (mask != 0xffffU) return i + static_cast<std::size_t>(std::countr_zero(~mask));
  }
#endif
  while (i < size && IsSequenceCharacter(bytes[i], gapsAllowed)) ++i;
  return i;
}

}  // namespace vek
