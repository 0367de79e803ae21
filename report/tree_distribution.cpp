#include "report/tree_distribution.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace vek {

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
  // Two steps of sixteen at once, two chains of additions side by side.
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
