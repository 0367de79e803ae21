#include "tree_drawing/tree_distribution.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VEK_TREE_COUNTS_AVX2 1
#endif

namespace vek {

namespace {

#if defined(VEK_TREE_COUNTS_AVX2)
/// Thirty-two positions at a time from `q` on while they last, as the
/// sixteen-wide steps below do; returns the first position not counted.
__attribute__((target("avx2"))) int CountWide(const unsigned char* const* parents,
                                              const unsigned char* const* children, int edgeCount,
                                              int usedLength, std::int16_t* count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i edgeTotal = _mm256_set1_epi8(static_cast<char>(edgeCount));
  int q = 0;
  for (; q + 32 <= usedLength; q += 32) {
    __m256i agreeing = zero;
    for (int e = 0; e < edgeCount; ++e) {
      const __m256i parent = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(parents[e] + q));
      const __m256i child = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(children[e] + q));
      agreeing = _mm256_sub_epi8(agreeing, _mm256_cmpeq_epi8(parent, child));
    }
    const __m256i differing = _mm256_sub_epi8(edgeTotal, agreeing);
    // Widened in order: the low and the high sixteen bytes each to 16 bits.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(count + q),
                        _mm256_cvtepu8_epi16(_mm256_castsi256_si128(differing)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(count + q + 16),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(differing, 1)));
  }
  return q;
}

bool WideCountsAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}
#endif

}  // namespace

void CountTreeMutations(const EdgeSet& edges, const SequenceTable& table, const RunFigures& figures,
                        MutationCounts& counts) {
  CheckIndex(figures.seqCount, 0, kMaxSeqLimit, "seqCount");
  CheckIndex(figures.usedLength, 0, kMaxLenLimit, "usedLength");
  const int usedLength = figures.usedLength;
  const int edgeCount = std::max(figures.seqCount - 1, 0);
  std::array<const unsigned char*, EdgeSet::kSlots> parents{};
  std::array<const unsigned char*, EdgeSet::kSlots> children{};
  for (int e = 1; e <= edgeCount; ++e) {
    parents[static_cast<std::size_t>(e - 1)] = table.Row(edges[e].first);
    children[static_cast<std::size_t>(e - 1)] = table.Row(edges[e].second);
  }
  std::int16_t* count = counts.Data();
  int q = 0;
#if defined(VEK_TREE_COUNTS_AVX2)
  if (WideCountsAvailable()) {
    q = CountWide(parents.data(), children.data(), edgeCount, usedLength, count);
  }
#endif
#if defined(__SSE2__) && defined(__x86_64__)
  // Sixteen positions at a time: for each edge one byte-wide comparison of
  // its two rows, the differences added into byte counters (at most 11
  // edges, so a byte never overflows), then widened into the counts.
  const __m128i zero = _mm_setzero_si128();
  const __m128i edgeTotal = _mm_set1_epi8(static_cast<char>(edgeCount));
  auto store = [count, zero, edgeTotal](int at, __m128i agreeing) {
    const __m128i differing = _mm_sub_epi8(edgeTotal, agreeing);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(count + at), _mm_unpacklo_epi8(differing, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(count + at + 8),
                     _mm_unpackhi_epi8(differing, zero));
  };
  // Two steps of sixteen at once, two chains of additions side by side
  // (where the wide steps above did not run).
  for (; q + 32 <= usedLength; q += 32) {
    __m128i low = zero;
    __m128i high = zero;
    for (int e = 0; e < edgeCount; ++e) {
      const unsigned char* parent = parents[static_cast<std::size_t>(e)] + q;
      const unsigned char* child = children[static_cast<std::size_t>(e)] + q;
      // Equal bytes compare to -1: subtracting it counts the edges that
      // agree; those that differ are the rest.
      low = _mm_sub_epi8(low,
                         _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(parent)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(child))));
      high = _mm_sub_epi8(
          high, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(parent + 16)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(child + 16))));
    }
    store(q, low);
    store(q + 16, high);
  }
  for (; q + 16 <= usedLength; q += 16) {
    __m128i agreeing = zero;
    for (int e = 0; e < edgeCount; ++e) {
      const unsigned char* parent = parents[static_cast<std::size_t>(e)] + q;
      const unsigned char* child = children[static_cast<std::size_t>(e)] + q;
      agreeing = _mm_sub_epi8(
          agreeing, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(parent)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(child))));
    }
    store(q, agreeing);
  }
#endif
  for (; q < usedLength; ++q) {
    int differing = 0;
    for (int e = 0; e < edgeCount; ++e) {
      const auto index = static_cast<std::size_t>(e);
      differing += parents[index][q] != children[index][q] ? 1 : 0;
    }
    count[q] = static_cast<std::int16_t>(differing);
  }
  // Every count is set: those beyond usedLength to 0.
  std::fill(count + usedLength, count + kMaxLenLimit, std::int16_t{0});
}

}  // namespace vek
