#include "search/tree_count.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

// A multigraph's spanning trees, counted by the matrix-tree theorem: the
// determinant of the graph's Laplacian with one row and column taken out.
//
// The determinant is taken fraction-free (Bareiss): every intermediate value
// is a minor of the Laplacian, which counts spanning forests of at most 66
// pairs, and every division is exact. 128-bit integers hold the products of
// two such minors.

namespace vek {

namespace {

__extension__ using Wide = __int128;

using Matrix = std::array<std::array<Wide, kMaxSeqLimit>, kMaxSeqLimit>;

/// The determinant of the leading `size` x `size` corner of `m` (which it
/// overwrites).
Wide Determinant(Matrix& m, int size) {
  if (size == 0) return 1;
  Wide previous = 1;
  int sign = 1;
  for (int k = 0; k < size; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    if (m[kk][kk] == 0) {
      int swap = k + 1;
      while (swap < size && m[static_cast<std::size_t>(swap)][kk] == 0) ++swap;
      if (swap == size) return 0;
      std::swap(m[kk], m[static_cast<std::size_t>(swap)]);
      sign = -sign;
    }
    for (int i = k + 1; i < size; ++i) {
      const auto ii = static_cast<std::size_t>(i);
      for (int j = k + 1; j < size; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        m[ii][jj] = (m[ii][jj] * m[kk][kk] - m[ii][kk] * m[kk][jj]) / previous;
      }
    }
    previous = m[kk][kk];
  }
  const auto last = static_cast<std::size_t>(size - 1);
  return sign * m[last][last];
}

}  // namespace

std::int64_t CountSpanningTrees(const Multiplicities& between, std::uint16_t vertices) {
  std::array<int, kMaxSeqLimit> members{};
  int memberCount = 0;
  for (int v = 0; v < kMaxSeqLimit; ++v) {
    if ((vertices >> v & 1U) != 0) members[static_cast<std::size_t>(memberCount++)] = v;
  }
  auto multiplicity = [&](int i, int j) -> int {
    const auto u = static_cast<std::size_t>(members[static_cast<std::size_t>(std::min(i, j))]);
    const auto w = static_cast<std::size_t>(members[static_cast<std::size_t>(std::max(i, j))]);
    return between[u][w];
  };
  if (memberCount < 2) return 1;
  if (memberCount == 2) return multiplicity(0, 1);  // one tree per pair between them
  // The Laplacian without its last row and column.
  Matrix laplacian{};
  for (int i = 0; i + 1 < memberCount; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    Wide degree = 0;
    for (int j = 0; j < memberCount; ++j) {
      if (j == i) continue;
      degree += multiplicity(i, j);
      if (j + 1 < memberCount) laplacian[ii][static_cast<std::size_t>(j)] = -multiplicity(i, j);
    }
    laplacian[ii][ii] = degree;
  }
  return static_cast<std::int64_t>(Determinant(laplacian, memberCount - 1));
}

}  // namespace vek
