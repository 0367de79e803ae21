#include "search/tree_count.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "base/fatal_error.h"
#include "profiles/build_profile.h"

// The minimal spanning trees are all combinations of one spanning tree per
// tie group (see tree_search.cpp): take the distance classes in ascending
// order; within a class, the pairs between different components of the
// shorter classes join those components, and every set of components that
// the class joins into one is a group. A group's spanning trees are those of
// the multigraph with its components as vertices and its pairs as edges,
// counted by the matrix-tree theorem: the determinant of the graph's
// Laplacian with one row and column taken out. The count of minimal trees is
// the product over the groups.
//
// The determinant is taken fraction-free (Bareiss): every intermediate value
// is a minor of the Laplacian, which counts spanning forests of at most 66
// pairs, and every division is exact. 128-bit integers hold the products of
// two such minors.

namespace vek {

namespace {

__extension__ using Wide = __int128;

constexpr int kMaxPairs = kMaxSeqLimit * (kMaxSeqLimit - 1) / 2;

/// A pair of sequences (zero-based) and its distance.
struct Pair {
  int distance;
  int a;
  int b;
};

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

/// The spanning trees of the multigraph on `vertexCount` vertices whose
/// edge multiplicities are `multiplicity` (symmetric), which is connected.
Wide SpanningTrees(const std::array<std::array<int, kMaxSeqLimit>, kMaxSeqLimit>& multiplicity,
                   int vertexCount) {
  // The Laplacian without its last row and column.
  Matrix laplacian{};
  for (int i = 0; i + 1 < vertexCount; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    Wide degree = 0;
    for (int j = 0; j < vertexCount; ++j) {
      const auto jj = static_cast<std::size_t>(j);
      if (j == i) continue;
      degree += multiplicity[ii][jj];
      if (j + 1 < vertexCount) laplacian[ii][jj] = -multiplicity[ii][jj];
    }
    laplacian[ii][ii] = degree;
  }
  return Determinant(laplacian, vertexCount - 1);
}

}  // namespace

std::int64_t CountMinimalTrees(const DistanceMatrix& distances, int seqCount) {
  if (seqCount < 2) return 0;
  CheckIndex(seqCount, 2, kMaxSeqLimit, "sequence count");
  std::array<Pair, kMaxPairs> pairs;  // the first pairCount are set below
  int pairCount = 0;
  for (int k = 2; k <= seqCount; ++k) {
    for (int j = 1; j < k; ++j) {
      pairs[static_cast<std::size_t>(pairCount++)] = Pair{distances.At(k, j), k - 1, j - 1};
    }
  }
  std::sort(pairs.begin(), pairs.begin() + pairCount,
            [](const Pair& x, const Pair& y) { return x.distance < y.distance; });

  // label[v]: the component of sequence v over the classes done so far.
  std::array<int, kMaxSeqLimit> label{};
  for (int v = 0; v < seqCount; ++v) label[static_cast<std::size_t>(v)] = v;

  Wide count = 1;
  // The class's pairs between components, as multiplicities between
  // component labels; zero again after each class.
  std::array<std::array<int, kMaxSeqLimit>, kMaxSeqLimit> between{};
  for (int classBegin = 0; classBegin < pairCount;) {
    int classEnd = classBegin;
    while (classEnd < pairCount && pairs[static_cast<std::size_t>(classEnd)].distance ==
                                       pairs[static_cast<std::size_t>(classBegin)].distance) {
      ++classEnd;
    }
    // The groups: the components that the class's pairs join into one.
    std::array<int, kMaxSeqLimit> group{};
    for (int v = 0; v < kMaxSeqLimit; ++v) group[static_cast<std::size_t>(v)] = v;
    auto findGroup = [&group](int v) {
      while (group[static_cast<std::size_t>(v)] != v) v = group[static_cast<std::size_t>(v)];
      return v;
    };
    bool joins = false;
    for (int i = classBegin; i < classEnd; ++i) {
      const Pair& pair = pairs[static_cast<std::size_t>(i)];
      const int u = label[static_cast<std::size_t>(pair.a)];
      const int w = label[static_cast<std::size_t>(pair.b)];
      if (u == w) continue;  // closes a cycle with shorter pairs in every tree
      joins = true;
      ++between[static_cast<std::size_t>(u)][static_cast<std::size_t>(w)];
      ++between[static_cast<std::size_t>(w)][static_cast<std::size_t>(u)];
      group[static_cast<std::size_t>(findGroup(u))] = findGroup(w);
    }
    if (joins) {
      // Each group's components: the component labels taking part in the
      // class, by the group they fall in.
      std::array<std::array<int, kMaxSeqLimit>, kMaxSeqLimit>
          membersOf;  // read up to memberCountOf only
      std::array<int, kMaxSeqLimit> memberCountOf{};
      for (int v = 0; v < seqCount; ++v) {
        if (label[static_cast<std::size_t>(v)] != v) continue;
        const auto root = static_cast<std::size_t>(findGroup(v));
        membersOf[root][static_cast<std::size_t>(memberCountOf[root]++)] = v;
      }
      for (int root = 0; root < seqCount; ++root) {
        const auto& members = membersOf[static_cast<std::size_t>(root)];
        const int memberCount = memberCountOf[static_cast<std::size_t>(root)];
        if (memberCount < 2) continue;
        if (memberCount == 2) {  // two components: one tree per pair between them
          count *=
              between[static_cast<std::size_t>(members[0])][static_cast<std::size_t>(members[1])];
          continue;
        }
        std::array<std::array<int, kMaxSeqLimit>, kMaxSeqLimit> multiplicity{};
        for (int i = 0; i < memberCount; ++i) {
          for (int j = 0; j < memberCount; ++j) {
            multiplicity[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                between[static_cast<std::size_t>(members[static_cast<std::size_t>(i)])]
                       [static_cast<std::size_t>(members[static_cast<std::size_t>(j)])];
          }
        }
        count *= SpanningTrees(multiplicity, memberCount);
      }
      for (int i = classBegin; i < classEnd; ++i) {
        const Pair& pair = pairs[static_cast<std::size_t>(i)];
        const auto u = static_cast<std::size_t>(label[static_cast<std::size_t>(pair.a)]);
        const auto w = static_cast<std::size_t>(label[static_cast<std::size_t>(pair.b)]);
        between[u][w] = 0;
        between[w][u] = 0;
      }
      // The class's joins become one component each.
      for (int v = 0; v < seqCount; ++v) {
        label[static_cast<std::size_t>(v)] = findGroup(label[static_cast<std::size_t>(v)]);
      }
    }
    classBegin = classEnd;
  }
  return static_cast<std::int64_t>(count);
}

}  // namespace vek
