#include "network/spanning/link_tiles.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "network/distances/comparable_pairs.h"
#include "network/distances/encoded_sequences.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "network/spanning/held_rows.h"
#include "network/spanning/rank_plan.h"

namespace vek::network {

namespace {

/// Rows compared at once inside a tile: two such runs of long rows stay in
/// the first caches while every pair between them is counted.
constexpr std::size_t kRun = 16;

/// Bytes of the two row blocks of a tile, at most.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kLargestSide = 512;
constexpr std::size_t kSmallestSide = 64;
/// Local vertices are numbered in 16 bits.
constexpr std::size_t kLargestGivenSide = 32767;
/// Entries added to each line of a tile's distances, so that the lines do
/// not fall on the same cache sets (4 kB apart).
constexpr std::size_t kPad = 32;

/// Prim's step over `count` vertices: lowers each key (1 + the distance to
/// the forest; 0 once joined) by 1 + the distance in `line` to the vertex
/// `from` just joined, and returns the least key - 1 (joined vertices wrap
/// to the largest value).
template <class Entry>
[[gnu::always_inline]] inline Entry LowerKeysBody(const Entry* line, Entry* key,
                                                  std::uint16_t* parent, std::uint32_t count,
                                                  std::uint16_t from) {
  Entry smallest = std::numeric_limits<Entry>::max();
  for (std::uint32_t v = 0; v < count; ++v) {
    const auto through = static_cast<Entry>(line[v] + 1);
    const bool lower = through < key[v];
    key[v] = lower ? through : key[v];
    parent[v] = lower ? from : parent[v];
    smallest = std::min(smallest, static_cast<Entry>(key[v] - 1));
  }
  return smallest;
}

template <class Entry>
[[gnu::always_inline]] inline Entry LeastKeyBody(const Entry* key, std::uint32_t count) {
  Entry smallest = std::numeric_limits<Entry>::max();
  for (std::uint32_t v = 0; v < count; ++v)
    smallest = std::min(smallest, static_cast<Entry>(key[v] - 1));
  return smallest;
}

// The steps run wide where the processor has AVX2 (chosen when the program
// starts), else on the instructions every x86-64 has.
#if defined(__x86_64__) && defined(__GNUC__)
#define VEK_WIDE_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define VEK_WIDE_CLONES
#endif

VEK_WIDE_CLONES std::uint16_t LowerKeys(const std::uint16_t* line, std::uint16_t* key,
                                        std::uint16_t* parent, std::uint32_t count,
                                        std::uint16_t from) {
  return LowerKeysBody(line, key, parent, count, from);
}
VEK_WIDE_CLONES std::uint32_t LowerKeys(const std::uint32_t* line, std::uint32_t* key,
                                        std::uint16_t* parent, std::uint32_t count,
                                        std::uint16_t from) {
  return LowerKeysBody(line, key, parent, count, from);
}
VEK_WIDE_CLONES std::uint16_t LeastKey(const std::uint16_t* key, std::uint32_t count) {
  return LeastKeyBody(key, count);
}
VEK_WIDE_CLONES std::uint32_t LeastKey(const std::uint32_t* key, std::uint32_t count) {
  return LeastKeyBody(key, count);
}

/// One tile: rows [rowBegin, rowEnd) against [columnBegin, columnEnd); on
/// the diagonal the two ranges are one and the pairs are those within it.
struct Tile {
  std::uint32_t rowBegin;
  std::uint32_t rowEnd;
  std::uint32_t columnBegin;
  std::uint32_t columnEnd;
  bool diagonal() const { return rowBegin == columnBegin; }
};

/// A worker's room for one tile at a time, kept from tile to tile so that
/// the tiles allocate nothing once the largest has been seen. `Entry` holds
/// a distance (16 bits while every distance fits).
///
/// The tile's vertices: its rows 0 .. rows_ - 1, then (off the diagonal) its
/// columns rows_ .. rows_ + columns_ - 1. Off the diagonal the only pairs are
/// those of a row and a column.
template <class Entry>
class TileWork {
 public:
  /// A pair without a shared column: no distance, never a link.
  static constexpr Entry kNone = std::numeric_limits<Entry>::max() - 1;
  /// Prim's key of a vertex that no pair reaches yet.
  static constexpr Entry kUnreached = std::numeric_limits<Entry>::max();

  /// The tiles are of `sequences`, which stand among all as `place` says.
  TileWork(const EncodedSequences& sequences, const ComparablePairs* pairs, const HeldPlace& place)
      : sequences_(sequences), pairs_(pairs), place_(place) {}

  /// Appends to `kept` the tile's pairs that lie in some minimal forest of
  /// the tile's own pairs.
  void Filter(const Tile& tile, std::vector<CandidateLink>& kept) {
    Count(tile);
    Grow();
    Label();
    Test(kept);
  }

 private:
  /// Every distance of the tile, and off the diagonal its transpose (the
  /// columns' lines, for Prim's steps from a column).
  void Count(const Tile& tile) {
    diagonal_ = tile.diagonal();
    rowBegin_ = tile.rowBegin;
    columnBegin_ = tile.columnBegin;
    rows_ = tile.rowEnd - tile.rowBegin;
    columns_ = diagonal_ ? rows_ : tile.columnEnd - tile.columnBegin;
    stride_ = columns_ + kPad;
    transposedStride_ = rows_ + kPad;
    distance_.resize(std::size_t{rows_} * stride_);
    if (!diagonal_) transposed_.resize(std::size_t{columns_} * transposedStride_);
    const DifferenceKernel kernel = sequences_.kernel();
    const std::size_t blocks = sequences_.blocks();
    for (std::uint32_t i0 = 0; i0 < rows_; i0 += kRun) {
      const std::uint32_t i1 = std::min<std::uint32_t>(rows_, i0 + kRun);
      for (std::uint32_t j0 = diagonal_ ? i0 : 0; j0 < columns_; j0 += kRun) {
        const std::uint32_t j1 = std::min<std::uint32_t>(columns_, j0 + kRun);
        for (std::uint32_t i = i0; i < i1; ++i) {
          const std::size_t a = rowBegin_ + i;
          const std::uint64_t* row = sequences_.Row(a);
          const std::size_t line = std::size_t{i} * stride_;
          for (std::uint32_t j = diagonal_ ? std::max(j0, i + 1) : j0; j < j1; ++j) {
            const std::size_t b = columnBegin_ + j;
            const bool comparable = pairs_ == nullptr || pairs_->Comparable(a, b);
            distance_[line + j] =
                comparable ? static_cast<Entry>(kernel(row, sequences_.Row(b), blocks, UINT32_MAX))
                           : kNone;
          }
        }
        // The mirror half (diagonal) or the transposed copy, while the run is
        // in the cache.
        for (std::uint32_t i = i0; i < i1; ++i) {
          const std::size_t line = std::size_t{i} * stride_;
          if (diagonal_) {
            for (std::uint32_t j = std::max(j0, i + 1); j < j1; ++j)
              distance_[std::size_t{j} * stride_ + i] = distance_[line + j];
          } else {
            for (std::uint32_t j = j0; j < j1; ++j)
              transposed_[std::size_t{j} * transposedStride_ + i] = distance_[line + j];
          }
        }
      }
    }
  }

  /// Prim's method over the tile's pairs: a minimal spanning forest, as
  /// parent_ and length_ (kNone for the first vertex of each tree), and the
  /// order in which the vertices joined (joined_).
  void Grow() {
    const std::uint32_t vertices = diagonal_ ? rows_ : rows_ + columns_;
    // key_[v]: 1 + the distance from v to the forest, kUnreached while no
    // pair reaches v, 0 once v is joined (no distance lowers it, and the
    // least of key - 1 never picks it).
    key_.assign(vertices, kUnreached);
    parent_.assign(vertices, 0);
    length_.assign(vertices, kNone);
    joined_.clear();
    Entry* key = key_.data();
    std::uint16_t* parent = parent_.data();
    auto less1 = [](Entry k) { return static_cast<Entry>(k - 1); };
    // The least key - 1 on each side (rows, columns), kept while the side's
    // keys do not change.
    Entry least[2] = {0, 0};
    auto leastOf = [&](std::uint32_t begin, std::uint32_t end) {
      return LeastKey(key + begin, end - begin);
    };
    std::uint32_t added = 0;
    key[0] = 0;
    joined_.push_back(0);
    for (std::uint32_t joined = 1; joined < vertices; ++joined) {
      // Lower the keys of the other side (or of every vertex on the diagonal).
      const bool fromRow = diagonal_ || added < rows_;
      const std::uint32_t begin = diagonal_ || !fromRow ? 0 : rows_;
      const std::uint32_t end = diagonal_ || fromRow ? vertices : rows_;
      const Entry* line = nullptr;
      if (fromRow) {
        line = distance_.data() + std::size_t{added} * stride_;
      } else {
        line = transposed_.data() + std::size_t{added - rows_} * transposedStride_;
      }
      // line[v - begin]: the distance to v.
      const Entry smallest = LowerKeys(line, key + begin, parent + begin, end - begin,
                                       static_cast<std::uint16_t>(added));
      if (diagonal_) {
        least[0] = smallest;
      } else {
        // The side `added` came from lost its least key.
        least[fromRow ? 1 : 0] = smallest;
        least[fromRow ? 0 : 1] = fromRow ? leastOf(0, rows_) : leastOf(rows_, vertices);
      }
      const bool row = diagonal_ || least[0] <= least[1];
      const Entry best = row ? least[0] : least[1];
      std::uint32_t v = row ? 0 : rows_;
      while (less1(key[v]) != best) ++v;
      added = v;
      // A key of kNone: the first of a new tree.
      if (best != kNone) length_[added] = best;
      key[added] = 0;
      joined_.push_back(added);
    }
  }

  /// For each length of the forest's edges, ascending (lengths_), which tree
  /// each vertex is in when only the forest's shorter edges are taken
  /// (label_, one line of vertices per length).
  void Label() {
    const std::uint32_t vertices = diagonal_ ? rows_ : rows_ + columns_;
    edges_.clear();
    for (std::uint32_t v = 1; v < vertices; ++v) {
      if (length_[v] != kNone) edges_.push_back(v);
    }
    std::sort(edges_.begin(), edges_.end(),
              [&](std::uint32_t x, std::uint32_t y) { return length_[x] < length_[y]; });
    root_.resize(vertices);
    std::iota(root_.begin(), root_.end(), 0U);
    auto find = [&](std::uint32_t x) {
      while (root_[x] != x) x = root_[x] = root_[root_[x]];
      return x;
    };
    lengths_.clear();
    label_.clear();
    for (std::size_t e = 0; e < edges_.size();) {
      const std::uint32_t length = length_[edges_[e]];
      lengths_.push_back(length);
      const std::size_t line = label_.size();
      label_.resize(line + vertices);
      for (std::uint32_t v = 0; v < vertices; ++v)
        label_[line + v] = static_cast<std::uint16_t>(find(v));
      for (; e < edges_.size() && length_[edges_[e]] == length; ++e) {
        const std::uint32_t x = find(edges_[e]);
        const std::uint32_t y = find(parent_[edges_[e]]);
        root_[std::max(x, y)] = std::min(x, y);
      }
    }
    // line_[d]: the line of label_ for distance d, or kNoLine when no edge
    // of the forest has that length.
    const std::uint32_t longest = lengths_.empty() ? 0 : lengths_.back();
    line_.assign(std::size_t{longest} + 1, kNoLine);
    for (std::size_t k = 0; k < lengths_.size(); ++k)
      line_[lengths_[k]] = static_cast<std::uint32_t>(k * vertices);
    // Parents join before their children.
    height_.assign(vertices, 0);
    for (const std::uint32_t v : joined_) {
      if (length_[v] != kNone)
        height_[v] = std::max(height_[parent_[v]], static_cast<Entry>(length_[v]));
    }
  }

  /// Keeps each pair whose distance is the length of some forest edge and
  /// whose ends the forest's shorter edges leave apart: the largest length on
  /// the forest path between them is then its own. That largest length is at
  /// most the larger height of the two ends (the largest length on the path
  /// from each to its tree's first vertex), which passes over most pairs.
  void Test(std::vector<CandidateLink>& kept) {
    if (lengths_.empty()) return;
    const std::uint32_t* line = line_.data();
    const std::uint16_t* label = label_.data();
    // The column vertex of entry j.
    const std::uint32_t shift = diagonal_ ? 0 : rows_;
    const Entry* height = height_.data() + shift;  // by entry
    for (std::uint32_t u = 0; u < rows_; ++u) {
      // cppcheck 2.10 takes the line's first use below for a new value.
      // cppcheck-suppress redundantInitialization
      const Entry* row = distance_.data() + std::size_t{u} * stride_;
      const Entry own = height_[u];
      for (std::uint32_t j = diagonal_ ? u + 1 : 0; j < columns_; j += kRun) {
        const std::uint32_t end = std::min<std::uint32_t>(columns_, j + kRun);
        bool any = false;
        for (std::uint32_t k = j; k < end; ++k) any |= row[k] <= std::max(own, height[k]);
        if (!any) continue;
        for (std::uint32_t k = j; k < end; ++k) {
          const std::uint32_t d = row[k];
          if (d > std::max(own, height[k])) continue;
          const std::uint32_t at = line[d];
          if (at == kNoLine || label[at + u] == label[at + k + shift]) continue;
          const std::uint32_t a = place_.Row(rowBegin_ + u);
          const std::uint32_t b = place_.Row(columnBegin_ + k);
          kept.push_back(CandidateLink{std::min(a, b), std::max(a, b), d});
        }
      }
    }
  }

  static constexpr std::uint32_t kNoLine = std::numeric_limits<std::uint32_t>::max();

  const EncodedSequences& sequences_;
  const ComparablePairs* pairs_;
  HeldPlace place_;
  bool diagonal_ = false;
  std::uint32_t rowBegin_ = 0;
  std::uint32_t columnBegin_ = 0;
  std::uint32_t rows_ = 0;
  std::uint32_t columns_ = 0;
  std::size_t stride_ = 0;
  std::size_t transposedStride_ = 0;
  std::vector<Entry> distance_;    ///< rows_ lines of columns_ (+ kPad)
  std::vector<Entry> transposed_;  ///< columns_ lines of rows_ (+ kPad), off the diagonal
  std::vector<Entry> key_;
  std::vector<std::uint16_t> parent_;
  std::vector<std::uint32_t> length_;
  std::vector<std::uint32_t> joined_;
  std::vector<Entry> height_;
  std::vector<std::uint32_t> edges_;
  std::vector<std::uint32_t> root_;
  std::vector<std::uint32_t> lengths_;
  std::vector<std::uint16_t> label_;
  std::vector<std::uint32_t> line_;
};

/// Appends the tiles of `side` rows of the pairs between `rows` and
/// `columns`: the pairs within them when the two are the same range.
void AppendTiles(const RowRange& rows, const RowRange& columns, std::size_t side,
                 std::vector<Tile>& tiles) {
  const bool within = rows.begin == columns.begin;
  for (std::size_t i = rows.begin; i < rows.end; i += side) {
    for (std::size_t j = within ? i : columns.begin; j < columns.end; j += side) {
      tiles.push_back(Tile{static_cast<std::uint32_t>(i),
                           static_cast<std::uint32_t>(std::min(rows.end, i + side)),
                           static_cast<std::uint32_t>(j),
                           static_cast<std::uint32_t>(std::min(columns.end, j + side))});
    }
  }
}

void Merge(LinkFilter& filter, std::vector<CandidateLink>& into, std::vector<CandidateLink>& from) {
  into.insert(into.end(), from.begin(), from.end());
  std::vector<CandidateLink>().swap(from);
  filter.Keep(into);
}

/// Every worker's kept pairs of `tiles` of `sequences` (which stand among
/// all `n` as `place` says), merged at worker 0.
template <class Entry>
std::vector<CandidateLink> KeptOfTiles(const EncodedSequences& sequences,
                                       const ComparablePairs* pairs, const HeldPlace& place,
                                       std::size_t n, const std::vector<Tile>& tiles,
                                       WorkerTeam& team, Progress& progress) {
  const auto workers = static_cast<std::size_t>(team.size());
  // Each worker's kept pairs, filtered again whenever they have doubled.
  std::vector<std::vector<CandidateLink>> kept(workers);
  std::vector<std::size_t> limit(workers, 2 * n);
  std::vector<TileWork<Entry>> work(workers, TileWork<Entry>(sequences, pairs, place));
  std::vector<LinkFilter> filters(workers, LinkFilter(n));
  std::atomic<std::uint64_t> done{0};
  progress.Begin("distances", tiles.size());
  ParallelFor(team, tiles.size(), 1, [&](std::size_t begin, std::size_t end, int worker) {
    const auto w = static_cast<std::size_t>(worker);
    std::vector<CandidateLink>& mine = kept[w];
    for (std::size_t t = begin; t < end; ++t) {
      work[w].Filter(tiles[t], mine);
      if (mine.size() > limit[w]) {
        filters[w].Keep(mine);
        limit[w] = std::max(limit[w], 2 * mine.size());
      }
    }
    const std::uint64_t now = done.fetch_add(end - begin, std::memory_order_relaxed) + end - begin;
    if (worker == 0) progress.Update(now);
  });
  progress.End();
  // The workers' sets, merged pairwise: a reduction tree over the team.
  progress.Begin("links", 0);
  for (std::size_t stride = 1; stride < workers; stride *= 2) {
    const std::size_t merges = (workers + 2 * stride - 1) / (2 * stride);
    ParallelFor(team, merges, 1, [&](std::size_t begin, std::size_t end, int worker) {
      for (std::size_t m = begin; m < end; ++m) {
        const std::size_t into = m * 2 * stride;
        if (into + stride < workers) {
          Merge(filters[static_cast<std::size_t>(worker)], kept[into], kept[into + stride]);
        }
      }
    });
  }
  progress.End();
  return std::move(kept[0]);
}

/// The kept pairs of `tiles`, with distances of 16 bits where they fit.
std::vector<CandidateLink> KeptOfAnyWidth(const EncodedSequences& sequences,
                                          const ComparablePairs* pairs, const HeldPlace& place,
                                          std::size_t n, const std::vector<Tile>& tiles,
                                          WorkerTeam& team, Progress& progress) {
  return sequences.largestPossible() < 0xFFFEU
             ? KeptOfTiles<std::uint16_t>(sequences, pairs, place, n, tiles, team, progress)
             : KeptOfTiles<std::uint32_t>(sequences, pairs, place, n, tiles, team, progress);
}

/// What process 0 tells the others before each search, or that there are
/// no more; sent as it stands.
constexpr std::uint64_t kDismissed = 0;
constexpr std::uint64_t kSearch = 1;
struct SearchHeader {
  std::uint64_t kind = kDismissed;
  SharedRowsLayout rows;
  std::uint64_t side = 1;
};

/// The rows a job needs: its first block, then its second (none when they
/// are the same).
HeldPlace PlaceOf(const RankPlan& plan, const RankJob& job) {
  const RowRange first{plan.BlockStart(job.first), plan.BlockStart(job.first + 1)};
  if (job.second == job.first) return HeldPlace{first, RowRange{first.end, first.end}};
  return HeldPlace{first, RowRange{plan.BlockStart(job.second), plan.BlockStart(job.second + 1)}};
}

/// The tiles of a job over its held rows (its first block, then its
/// second): those between its two blocks, or those within each.
std::vector<Tile> TilesOfJob(const RankJob& job, const HeldPlace& place, std::size_t side) {
  const RowRange first{0, place.first.size()};
  const RowRange second{first.end, first.end + place.second.size()};
  std::vector<Tile> tiles;
  if (job.between) {
    AppendTiles(first, second, side, tiles);
  } else {
    AppendTiles(first, first, side, tiles);
    AppendTiles(second, second, side, tiles);
  }
  return tiles;
}

/// Every process's kept pairs at process 0, merged along the exchange's
/// reduction tree by `filter` (empty elsewhere).
std::vector<CandidateLink> GatherKept(LinkExchange& exchange, std::vector<CandidateLink> kept,
                                      const std::string& failure, LinkFilter& filter) {
  return exchange.Gather(std::move(kept), failure,
                         [&](std::vector<CandidateLink>& into, std::vector<CandidateLink>& from) {
                           Merge(filter, into, from);
                         });
}

/// This process's kept pairs of every round of the job's plan; every
/// process calls it alike, process 0 with the rows (`source`). Where this
/// process fails, `failure` says why (process 0 throws).
std::vector<CandidateLink> KeptOfRounds(LinkExchange& exchange, const SearchHeader& header,
                                        const RowSource* source, WorkerTeam& team,
                                        Progress& progress, std::string& failure) {
  const std::size_t n = header.rows.count;
  const RankPlan plan(n, exchange.ranks());
  LinkFilter filter(n);
  std::vector<CandidateLink> kept;
  for (std::size_t round = 0; round < plan.rounds(); ++round) {
    const std::optional<RankJob> job = plan.Job(round, exchange.rank());
    const HeldPlace place = job ? PlaceOf(plan, *job) : HeldPlace{};
    std::optional<HeldRows> held = ShareRows(exchange, header.rows, source, place, failure);
    if (!held || !job) continue;
    try {
      std::vector<CandidateLink> found =
          KeptOfAnyWidth(held->sequences, held->pairs ? &*held->pairs : nullptr, place, n,
                         TilesOfJob(*job, place, header.side), team, progress);
      Merge(filter, kept, found);
    } catch (const std::exception& error) {
      if (exchange.rank() == 0) throw;
      const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
                          dynamic_cast<const std::length_error*>(&error) != nullptr;
      failure = memory ? "out of memory" : error.what();
      std::vector<CandidateLink>().swap(kept);
    }
  }
  if (!failure.empty() && exchange.rank() == 0) throw LinkExchangeError("process 0: " + failure);
  return kept;
}

}  // namespace

LinkFilter::LinkFilter(std::size_t count) : root_(count) {
  std::iota(root_.begin(), root_.end(), 0U);
}

std::uint32_t LinkFilter::Find(std::uint32_t x) {
  while (root_[x] != x) x = root_[x] = root_[root_[x]];
  return x;
}

std::uint64_t LinkFilter::Keep(std::vector<CandidateLink>& links) {
  std::sort(links.begin(), links.end(),
            [](const CandidateLink& x, const CandidateLink& y) { return x.distance < y.distance; });
  std::uint64_t sum = 0;
  std::size_t kept = 0;
  for (std::size_t begin = 0; begin < links.size();) {
    std::size_t end = begin;
    while (end < links.size() && links[end].distance == links[begin].distance) ++end;
    // A pair of the class lies in some minimal forest exactly when the
    // shorter pairs leave its ends apart.
    const std::size_t classBegin = kept;
    for (std::size_t k = begin; k < end; ++k) {
      if (Find(links[k].a) != Find(links[k].b)) links[kept++] = links[k];
    }
    for (std::size_t k = classBegin; k < kept; ++k) {
      const std::uint32_t x = Find(links[k].a);
      const std::uint32_t y = Find(links[k].b);
      if (x == y) continue;
      root_[std::max(x, y)] = std::min(x, y);
      sum += links[k].distance;
    }
    begin = end;
  }
  links.resize(kept);
  // Ready for the next set: only the ends seen were joined.
  for (const CandidateLink& link : links) {
    root_[link.a] = link.a;
    root_[link.b] = link.b;
  }
  return sum;
}

void SortLinks(std::vector<CandidateLink>& links) {
  std::sort(links.begin(), links.end(), [](const CandidateLink& x, const CandidateLink& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return PairNumberOf(x) < PairNumberOf(y);
  });
}

std::size_t ChooseTileSide(std::size_t count, std::size_t rowBytes) {
  const std::size_t fit = kBlockBytes / (2 * std::max<std::size_t>(rowBytes, 1));
  return std::min(std::max(count, std::size_t{1}), std::clamp(fit, kSmallestSide, kLargestSide));
}

MinimalLinks FindMinimalLinksByTiles(const EncodedSequences& sequences,
                                     const ComparablePairs* pairs, const TileOptions& options,
                                     WorkerTeam& team, Progress& progress) {
  const std::size_t n = sequences.count();
  MinimalLinks result;
  if (n < 2) return result;
  const std::size_t side = options.side > 0
                               ? std::min({options.side, n, kLargestGivenSide})
                               : ChooseTileSide(n, sequences.stride() * sizeof(std::uint64_t));
  std::vector<CandidateLink> links;
  LinkFilter filter(n);
  if (options.exchange == nullptr || options.exchange->ranks() < 2) {
    const HeldPlace whole{RowRange{0, n}, RowRange{n, n}};
    std::vector<Tile> tiles;
    AppendTiles(whole.first, whole.first, side, tiles);
    links = KeptOfAnyWidth(sequences, pairs, whole, n, tiles, team, progress);
  } else {
    LinkExchange& exchange = *options.exchange;
    SearchHeader header{kSearch, SharedRowsLayout{n, sequences.layout(), 0}, side};
    if (pairs != nullptr) header.rows.pairWords = pairs->words();
    exchange.Broadcast(&header, sizeof header);
    const RowSource source{sequences, pairs};
    std::string failure;
    std::vector<CandidateLink> kept =
        KeptOfRounds(exchange, header, &source, team, progress, failure);
    links = GatherKept(exchange, std::move(kept), failure, filter);
  }
  // The sum of the forest over the last set: Keep again leaves it as it is.
  result.minimalSum = filter.Keep(links);
  SortLinks(links);
  result.links = std::move(links);
  return result;
}

void HelpWithTiles(LinkExchange& exchange, WorkerTeam& team) {
  QuietProgress quiet;
  for (;;) {
    SearchHeader header;
    exchange.Broadcast(&header, sizeof header);
    if (header.kind != kSearch) return;
    std::string failure;
    std::vector<CandidateLink> kept = KeptOfRounds(exchange, header, nullptr, team, quiet, failure);
    LinkFilter filter(header.rows.count);
    GatherKept(exchange, std::move(kept), failure, filter);
  }
}

void DismissHelpers(LinkExchange& exchange) {
  SearchHeader header;
  header.kind = kDismissed;
  exchange.Broadcast(&header, sizeof header);
}

}  // namespace vek::network
