#include "network/spanning/minimal_links.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "network/distances/comparable_pairs.h"
#include "network/distances/distance_table.h"
#include "network/distances/encoded_sequences.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "network/spanning/tree_joins.h"

namespace vek::network {

namespace {

constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
/// Below this many sequences left, one thread does Prim's step alone.
constexpr std::size_t kParallelStep = 4096;

constexpr std::size_t kPivots = 16;

/// Whether the triangle inequality over the pivots (`pivot`: kPivots
/// distances per row), |d(a, r) - d(b, r)| <= d(a, b), puts the distance of
/// rows a and b above `bound`; such a pair is not counted at all.
bool PivotsExceed(const std::uint16_t* pivot, std::size_t a, std::size_t b, std::uint32_t bound) {
  if (bound >= UINT16_MAX) return false;  // no pivot distance passes it
  const std::uint16_t* x = pivot + a * kPivots;
  const std::uint16_t* y = pivot + b * kPivots;
#if defined(__SSE2__)
  static_assert(kPivots == 16);
  // |x - y| as the sum of the two saturated differences (one is 0), then
  // whether any passes the bound: a difference saturated by the bound.
  const __m128i limit = _mm_set1_epi16(static_cast<short>(bound));
  __m128i over = _mm_setzero_si128();
  for (std::size_t half = 0; half < kPivots; half += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + half));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + half));
    const __m128i gap = _mm_or_si128(_mm_subs_epu16(p, q), _mm_subs_epu16(q, p));
    over = _mm_or_si128(over, _mm_subs_epu16(gap, limit));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) != 0xFFFF;
#else
  for (std::size_t i = 0; i < kPivots; ++i) {
    const std::uint32_t gap = x[i] > y[i] ? x[i] - y[i] : y[i] - x[i];
    if (gap > bound) return true;
  }
  return false;
#endif
}

/// Distances between positions of `order`, for the sources without a
/// reordering of their own.
template <class Source>
struct ThroughOrder {
  const Source& source;
  const std::vector<std::uint32_t>& order;
  std::uint32_t UpTo(std::size_t i, std::size_t j, std::uint32_t bound) const {
    return source.UpTo(order[i], order[j], bound);
  }
};

struct TableSource {
  /// A lookup is too cheap to share Prim's steps among threads.
  static constexpr bool kShareSteps = false;
  const DistanceTable& table;
  std::size_t count() const { return table.count(); }
  std::uint32_t UpTo(std::size_t a, std::size_t b, std::uint32_t) const { return table.At(a, b); }
  ThroughOrder<TableSource> InOrder(const std::vector<std::uint32_t>& order) const {
    return {*this, order};
  }
};

/// The pivot distances, and the rows while they are small (kLargestCopy),
/// copied into another order, so that runs of positions are runs in memory.
class OrderedRows {
 public:
  static constexpr std::size_t kLargestCopy = std::size_t{256} << 20;

  OrderedRows(const EncodedSequences& rows, const std::vector<std::uint16_t>& pivot,
              const std::vector<std::uint32_t>& order)
      : rows_(rows), order_(order), pivot_(pivot.empty() ? 0 : order.size() * kPivots) {
    for (std::size_t i = 0; i < order.size() && !pivot.empty(); ++i) {
      std::copy_n(pivot.begin() + static_cast<std::ptrdiff_t>(order[i] * kPivots), kPivots,
                  pivot_.begin() + static_cast<std::ptrdiff_t>(i * kPivots));
    }
    const std::size_t bytes = rows.count() * rows.stride() * sizeof(std::uint64_t);
    if (bytes <= kLargestCopy) copy_.emplace(rows.Subset(order));
  }
  std::uint32_t UpTo(std::size_t i, std::size_t j, std::uint32_t bound) const {
    if (!pivot_.empty() && PivotsExceed(pivot_.data(), i, j, bound)) return bound + 1;
    return copy_ ? copy_->DistanceUpTo(i, j, bound)
                 : rows_.DistanceUpTo(order_[i], order_[j], bound);
  }

 private:
  const EncodedSequences& rows_;
  const std::vector<std::uint32_t>& order_;
  std::vector<std::uint16_t> pivot_;
  std::optional<EncodedSequences> copy_;
};

/// Distances counted on the fly, each first bounded from below by the
/// pivots. Under the pairwise rule (masked rows) the triangle inequality
/// does not hold (an N is at 0 from an A and from a C), so there are no
/// pivots.
class OnTheFlySource {
 public:
  static constexpr bool kShareSteps = true;
  OnTheFlySource(const EncodedSequences& sequences, WorkerTeam& team) : sequences_(sequences) {
    if (!sequences.masked()) ChoosePivots(team);
  }
  std::size_t count() const { return sequences_.count(); }
  std::uint32_t UpTo(std::size_t a, std::size_t b, std::uint32_t bound) const {
    if (!pivot_.empty() && PivotsExceed(pivot_.data(), a, b, bound)) return bound + 1;
    return sequences_.DistanceUpTo(a, b, bound);
  }
  OrderedRows InOrder(const std::vector<std::uint32_t>& order) const {
    return OrderedRows(sequences_, pivot_, order);
  }

 private:
  /// The first sequence, then each time the one farthest from the pivots
  /// chosen so far. Distances above 16 bits are clamped, which keeps every
  /// bound a lower bound.
  void ChoosePivots(WorkerTeam& team) {
    const std::size_t n = sequences_.count();
    pivot_.assign(n * kPivots, 0);
    std::vector<std::uint32_t> nearest(n, kUnreached);
    std::size_t next = 0;
    for (std::size_t i = 0; i < kPivots && n > 0; ++i) {
      const std::size_t r = next;
      ParallelFor(team, n, 1024, [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t v = begin; v < end; ++v) {
          const std::uint32_t d = sequences_.Distance(r, v);
          pivot_[v * kPivots + i] =
              static_cast<std::uint16_t>(std::min<std::uint32_t>(d, UINT16_MAX));
          nearest[v] = std::min(nearest[v], d);
        }
      });
      next = static_cast<std::size_t>(std::max_element(nearest.begin(), nearest.end()) -
                                      nearest.begin());
    }
  }

  const EncodedSequences& sequences_;
  std::vector<std::uint16_t> pivot_;
};

/// Pairs without a shared column have no distance: above every bound, never
/// a link, never in the tree.
inline constexpr std::uint32_t kNoDistance = kUnreached;

/// `Ordered`'s distances between positions of `order`, kNoDistance for the
/// pairs without a shared column.
template <class Ordered>
struct OrderedSkipping {
  Ordered inner;
  const ComparablePairs& pairs;
  const std::vector<std::uint32_t>& order;
  std::uint32_t UpTo(std::size_t i, std::size_t j, std::uint32_t bound) const {
    return pairs.Comparable(order[i], order[j]) ? inner.UpTo(i, j, bound) : kNoDistance;
  }
};

/// `Inner`'s distances, kNoDistance for the pairs without a shared column.
template <class Inner>
struct SkippingUncomparable {
  static constexpr bool kShareSteps = Inner::kShareSteps;
  Inner inner;
  const ComparablePairs& pairs;
  std::size_t count() const { return inner.count(); }
  std::uint32_t UpTo(std::size_t a, std::size_t b, std::uint32_t bound) const {
    return pairs.Comparable(a, b) ? inner.UpTo(a, b, bound) : kNoDistance;
  }
  auto InOrder(const std::vector<std::uint32_t>& order) const {
    return OrderedSkipping<decltype(inner.InOrder(order))>{inner.InOrder(order), pairs, order};
  }
};

/// A barrier for steps far shorter than a sleep and a wake: the workers
/// spin a while, then sleep; the last to arrive runs `completion`.
class SpinBarrier {
 public:
  explicit SpinBarrier(std::size_t parties) : parties_(parties) {}

  template <class Completion>
  void ArriveAndWait(Completion& completion) {
    const std::uint64_t phase = phase_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == parties_) {
      completion();
      arrived_.store(0, std::memory_order_relaxed);
      phase_.store(phase + 1, std::memory_order_release);
      phase_.notify_all();
      return;
    }
    for (unsigned spins = 0; spins < kSpins; ++spins) {
      if (phase_.load(std::memory_order_acquire) != phase) return;
    }
    phase_.wait(phase, std::memory_order_acquire);
  }

 private:
  static constexpr unsigned kSpins = 4096;
  alignas(64) std::atomic<std::size_t> arrived_{0};
  const std::size_t parties_;
  alignas(64) std::atomic<std::uint64_t> phase_{0};
};

struct Best {
  std::uint32_t key = kUnreached;
  std::uint32_t vertex = 0;
  std::uint32_t parent = 0;
  std::uint32_t worker = 0;  ///< whose share holds it
  std::size_t position = 0;  ///< in that share
};

Best Better(const Best& x, const Best& y) {
  if (x.key != y.key) return x.key < y.key ? x : y;
  return x.vertex < y.vertex ? x : y;
}

/// One worker's sequences not yet in the tree, with their keys (the
/// distance to the nearest sequence in the tree) and that sequence; each on
/// cache lines of its own.
struct alignas(64) Share {
  std::vector<std::uint32_t> vertex;
  std::vector<std::uint32_t> key;
  std::vector<std::uint32_t> parent;
  Best best;

  void RemoveAt(std::size_t i) {
    vertex[i] = vertex.back();
    key[i] = key.back();
    parent[i] = parent.back();
    vertex.pop_back();
    key.pop_back();
    parent.pop_back();
  }
};

/// Prim's method. Each worker keeps its own share of the sequences not yet
/// in the tree for the whole growth; at one barrier per step the nearest of
/// all shares joins the tree.
template <class Source>
SpanningTree GrowTree(const Source& source, WorkerTeam& team, Progress& progress) {
  const std::size_t n = source.count();
  SpanningTree tree;
  tree.parent.assign(n, 0);
  tree.length.assign(n, 0);
  const std::size_t workers =
      !Source::kShareSteps || n < kParallelStep ? 1 : static_cast<std::size_t>(team.size());
  std::vector<Share> shares(workers);
  for (std::size_t w = 0; w < workers; ++w) {
    for (std::size_t v = std::max<std::size_t>(1, n * w / workers); v < n * (w + 1) / workers;
         ++v) {
      shares[w].vertex.push_back(static_cast<std::uint32_t>(v));
    }
    shares[w].key.assign(shares[w].vertex.size(), kUnreached);
    shares[w].parent.assign(shares[w].vertex.size(), 0);
  }
  std::uint32_t added = 0;
  Best chosen;
  progress.Begin("tree", n);

  // Lowers the keys of one share by the distances to `added` and keeps the
  // smallest there.
  auto step = [&](std::size_t w) {
    Share& share = shares[w];
    Best local;
    const std::size_t size = share.vertex.size();
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t current = share.key[i];
      if (current != 0) {
        const std::uint32_t d = source.UpTo(added, share.vertex[i], current - 1);
        if (d < current) {
          share.key[i] = d;
          share.parent[i] = added;
        }
      }
      if (share.key[i] < local.key ||
          (share.key[i] == local.key && share.vertex[i] < local.vertex)) {
        local =
            Best{share.key[i], share.vertex[i], share.parent[i], static_cast<std::uint32_t>(w), i};
      }
    }
    share.best = local;
  };
  auto join = [&] {
    chosen = Best{};
    for (const Share& share : shares) chosen = Better(chosen, share.best);
    added = chosen.vertex;
    tree.parent[added] = chosen.parent;
    tree.length[added] = chosen.key;
    tree.sum += chosen.key;
  };

  if (workers == 1) {
    for (std::size_t joined = 1; joined < n; ++joined) {
      step(0);
      join();
      shares[0].RemoveAt(chosen.position);
      progress.Update(joined);
    }
  } else {
    std::size_t joined = 0;
    auto completion = [&]() noexcept {
      join();
      shares[chosen.worker].RemoveAt(chosen.position);
      progress.Update(++joined);
    };
    SpinBarrier sync(workers);
    team.Run([&](int worker) {
      for (std::size_t k = 1; k < n; ++k) {
        step(static_cast<std::size_t>(worker));
        sync.ArriveAndWait(completion);
      }
    });
  }
  progress.End();
  return tree;
}

/// Every pair whose distance equals the largest distance on the tree path
/// between its ends: for each join, the pairs across its two components
/// against the join's length.
template <class Source>
MinimalLinks TestPairs(const Source& source, const SpanningTree& tree, WorkerTeam& team,
                       Progress& progress) {
  const Joins joins = JoinsOf(tree);
  // Pieces of work: a join and a run of its first component's sequences,
  // each of about kPairsPerPiece pairs.
  constexpr std::uint64_t kPairsPerPiece = 1 << 18;
  struct Piece {
    std::uint32_t join;
    std::uint32_t begin;
    std::uint32_t end;
  };
  std::vector<Piece> pieces;
  std::uint64_t totalPairs = 0;
  for (std::uint32_t k = 0; k < joins.joins.size(); ++k) {
    const auto& join = joins.joins[k];
    const std::uint64_t across = join.end - join.middle;
    totalPairs += across * (join.middle - join.begin);
    const auto run =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kPairsPerPiece / across));
    for (std::uint32_t a = join.begin; a < join.middle; a += run) {
      pieces.push_back(Piece{k, a, std::min(join.middle, a + run)});
    }
  }
  // Positions in the walk order: each join's components are runs.
  const auto ordered = source.InOrder(joins.order);
  std::vector<std::vector<CandidateLink>> found(static_cast<std::size_t>(team.size()));
  std::atomic<std::uint64_t> done{0};
  progress.Begin("links", totalPairs);
  ParallelFor(team, pieces.size(), 1, [&](std::size_t begin, std::size_t end, int worker) {
    auto& mine = found[static_cast<std::size_t>(worker)];
    std::uint64_t pairs = 0;
    for (std::size_t p = begin; p < end; ++p) {
      const Piece& piece = pieces[p];
      const auto& join = joins.joins[piece.join];
      const std::uint32_t bound = join.length;
      for (std::uint32_t i = piece.begin; i < piece.end; ++i) {
        for (std::uint32_t j = join.middle; j < join.end; ++j) {
          if (ordered.UpTo(i, j, bound) == bound) {
            const std::uint32_t a = joins.order[i];
            const std::uint32_t b = joins.order[j];
            mine.push_back(CandidateLink{std::min(a, b), std::max(a, b), bound});
          }
        }
      }
      pairs += static_cast<std::uint64_t>(piece.end - piece.begin) * (join.end - join.middle);
    }
    const std::uint64_t now = done.fetch_add(pairs, std::memory_order_relaxed) + pairs;
    if (worker == 0) progress.Update(now);
  });
  progress.End();

  MinimalLinks result;
  result.minimalSum = tree.sum;
  std::size_t total = 0;
  for (const auto& part : found) total += part.size();
  result.links.reserve(total);
  for (auto& part : found) result.links.insert(result.links.end(), part.begin(), part.end());
  std::sort(result.links.begin(), result.links.end(),
            [](const CandidateLink& x, const CandidateLink& y) {
              if (x.distance != y.distance) return x.distance < y.distance;
              return PairNumberOf(x) < PairNumberOf(y);
            });
  return result;
}

template <class Source>
MinimalLinks Find(const Source& source, WorkerTeam& team, Progress& progress) {
  if (source.count() < 2) return {};
  return TestPairs(source, GrowTree(source, team, progress), team, progress);
}

}  // namespace

MinimalLinks FindMinimalLinks(const DistanceTable& table, WorkerTeam& team, Progress& progress) {
  return Find(TableSource{table}, team, progress);
}

MinimalLinks FindMinimalLinks(const EncodedSequences& sequences, WorkerTeam& team,
                              Progress& progress) {
  return Find(OnTheFlySource(sequences, team), team, progress);
}

MinimalLinks FindMinimalLinks(const DistanceTable& table, const ComparablePairs& pairs,
                              WorkerTeam& team, Progress& progress) {
  return Find(SkippingUncomparable<TableSource>{TableSource{table}, pairs}, team, progress);
}

MinimalLinks FindMinimalLinks(const EncodedSequences& sequences, const ComparablePairs& pairs,
                              WorkerTeam& team, Progress& progress) {
  return Find(SkippingUncomparable<OnTheFlySource>{OnTheFlySource(sequences, team), pairs}, team,
              progress);
}

}  // namespace vek::network
