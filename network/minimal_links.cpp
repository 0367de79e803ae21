#include "network/minimal_links.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "network/distance_table.h"
#include "network/encoded_sequences.h"
#include "network/progress.h"
#include "network/worker_team.h"

namespace vek::network {

namespace {

constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
/// Below this many sequences left, one thread does Prim's step alone.
constexpr std::size_t kParallelStep = 4096;
constexpr std::size_t kSourcesPerPiece = 8;

struct TableSource {
  const DistanceTable& table;
  std::size_t count() const { return table.count(); }
  std::uint32_t UpTo(std::size_t a, std::size_t b, std::uint32_t) const { return table.At(a, b); }
};

struct OnTheFlySource {
  const EncodedSequences& sequences;
  std::size_t count() const { return sequences.count(); }
  std::uint32_t UpTo(std::size_t a, std::size_t b, std::uint32_t bound) const {
    return sequences.DistanceUpTo(a, b, bound);
  }
};

/// parent[v] and the distance to it, for v = 1 .. n - 1; sequence 0 is the root.
struct SpanningTree {
  std::vector<std::uint32_t> parent;
  std::vector<std::uint32_t> length;
  std::uint64_t sum = 0;
};

struct Best {
  std::uint32_t key = kUnreached;
  std::uint32_t vertex = 0;
  std::size_t position = 0;  ///< in the list of sequences not yet in the tree
};

Best Better(Best x, Best y) {
  if (x.key != y.key) return x.key < y.key ? x : y;
  return x.vertex < y.vertex ? x : y;
}

template <class Source>
SpanningTree GrowTree(const Source& source, WorkerTeam& team, Progress& progress) {
  const std::size_t n = source.count();
  SpanningTree tree;
  tree.parent.assign(n, 0);
  tree.length.assign(n, 0);
  std::vector<std::uint32_t> key(n, kUnreached);
  std::vector<std::uint32_t> rest;
  rest.reserve(n);
  for (std::size_t v = 1; v < n; ++v) rest.push_back(static_cast<std::uint32_t>(v));
  std::vector<Best> best(static_cast<std::size_t>(team.size()));
  std::uint32_t added = 0;
  progress.Begin("tree", n);

  // Lowers the keys of rest[begin, end) by the distances to `added` and
  // returns the smallest key there.
  auto step = [&](std::size_t begin, std::size_t end) {
    Best local;
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint32_t v = rest[i];
      const std::uint32_t current = key[v];
      if (current != 0) {
        const std::uint32_t d = source.UpTo(added, v, current - 1);
        if (d < current) {
          key[v] = d;
          tree.parent[v] = added;
        }
      }
      local = Better(local, Best{key[v], v, i});
    }
    return local;
  };

  while (!rest.empty()) {
    Best chosen;
    if (rest.size() < kParallelStep || team.size() == 1) {
      chosen = step(0, rest.size());
    } else {
      const std::size_t workers = static_cast<std::size_t>(team.size());
      team.Run([&](int worker) {
        const auto w = static_cast<std::size_t>(worker);
        best[w] = step(rest.size() * w / workers, rest.size() * (w + 1) / workers);
      });
      for (const Best& b : best) chosen = Better(chosen, b);
    }
    added = chosen.vertex;
    tree.length[added] = chosen.key;
    tree.sum += chosen.key;
    rest[chosen.position] = rest.back();
    rest.pop_back();
    progress.Update(n - rest.size());
  }
  progress.End();
  return tree;
}

template <class Source>
MinimalLinks TestPairs(const Source& source, const SpanningTree& tree, WorkerTeam& team,
                       Progress& progress) {
  const std::size_t n = source.count();
  // The tree's neighbours of each sequence, in one array.
  std::vector<std::uint32_t> first(n + 1, 0);
  std::vector<std::uint32_t> neighbour(n == 0 ? 0 : 2 * (n - 1));
  std::vector<std::uint32_t> edgeLength(neighbour.size());
  for (std::size_t v = 1; v < n; ++v) {
    ++first[v];
    ++first[tree.parent[v]];
  }
  for (std::size_t v = 0, total = 0; v <= n; ++v) {
    const std::uint32_t degree = v < n ? first[v] : 0;
    first[v] = static_cast<std::uint32_t>(total);
    total += degree;
  }
  {
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (std::size_t v = 1; v < n; ++v) {
      const std::uint32_t p = tree.parent[v];
      neighbour[fill[v]] = p;
      edgeLength[fill[v]++] = tree.length[v];
      neighbour[fill[p]] = static_cast<std::uint32_t>(v);
      edgeLength[fill[p]++] = tree.length[v];
    }
  }

  std::vector<std::vector<CandidateLink>> found(static_cast<std::size_t>(team.size()));
  std::atomic<std::uint64_t> done{0};
  progress.Begin("links", n);
  struct Scratch {
    std::vector<std::uint32_t> largest;
    std::vector<std::uint32_t> from;
    std::vector<std::uint32_t> stack;
  };
  std::vector<Scratch> scratch(static_cast<std::size_t>(team.size()));
  ParallelFor(team, n, kSourcesPerPiece, [&](std::size_t begin, std::size_t end, int worker) {
    Scratch& own = scratch[static_cast<std::size_t>(worker)];
    own.largest.resize(n);
    own.from.resize(n);
    auto& largest = own.largest;
    auto& from = own.from;
    auto& stack = own.stack;
    auto& mine = found[static_cast<std::size_t>(worker)];
    for (std::size_t a = begin; a < end; ++a) {
      // The largest distance on the tree path from a to every sequence.
      largest[a] = 0;
      from[a] = static_cast<std::uint32_t>(a);
      stack.assign(1, static_cast<std::uint32_t>(a));
      while (!stack.empty()) {
        const std::uint32_t v = stack.back();
        stack.pop_back();
        for (std::uint32_t e = first[v]; e < first[v + 1]; ++e) {
          const std::uint32_t w = neighbour[e];
          if (w == from[v]) continue;
          from[w] = v;
          largest[w] = std::max(largest[v], edgeLength[e]);
          stack.push_back(w);
        }
      }
      for (std::size_t b = a + 1; b < n; ++b) {
        const std::uint32_t bound = largest[b];
        if (source.UpTo(a, b, bound) == bound) {
          mine.push_back(
              CandidateLink{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), bound});
        }
      }
    }
    const std::uint64_t now =
        done.fetch_add(end - begin, std::memory_order_relaxed) + (end - begin);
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
  return Find(OnTheFlySource{sequences}, team, progress);
}

}  // namespace vek::network
