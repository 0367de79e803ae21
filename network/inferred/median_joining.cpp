#include "network/inferred/median_joining.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <unordered_set>

#include "network/inferred/haplotype_pool.h"
#include "network/spanning/disjoint_sets.h"

namespace vek::network {

namespace {

struct Link {
  std::uint32_t a = 0;  // pool indices, a < b
  std::uint32_t b = 0;
  std::uint32_t length = 0;
};

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

/// Three sequences of which v is linked to both others.
struct Triplet {
  std::uint32_t v = 0;
  std::uint32_t u = 0;
  std::uint32_t w = 0;
  std::uint32_t cost = 0;    // the connection cost of each of its quasi-medians
  bool knownMedian = false;  // its one median is already in the set
};

/// The haplotypes, their distances and which of them are in the network.
class Joiner {
 public:
  Joiner(std::span<const std::string> rows, const MedianJoiningOptions& options)
      : pool_(rows, options.kernel), epsilon_(options.epsilon), medianLimit_(options.medianLimit) {
    observed_ = pool_.size();
    for (std::size_t k = 0; k < observed_; ++k) AddDistances(k);
    active_.assign(observed_, 1);
  }

  InferredNetwork Run(std::span<const std::string> rows);

 private:
  std::uint32_t Dist(std::size_t a, std::size_t b) const {
    if (a < b) std::swap(a, b);
    return distances_[a * (a - 1) / 2 + b];
  }
  void AddDistances(std::size_t k) {
    for (std::size_t j = 0; j < k; ++j) distances_.push_back(pool_.Distance(k, j));
  }
  std::vector<Link> RelaxedNetwork() const;
  /// Takes out the medians with fewer than three links, and again in the
  /// network of what remains, until none is left; returns that network.
  std::vector<Link> WithoutObsoleteMedians(std::vector<Link> links);
  /// Adds the medians not yet in the set of the feasible triplets of
  /// `links` whose cost is at most the least such cost + epsilon; returns
  /// how many were added.
  std::size_t AddMedians(const std::vector<Link>& links);

  /// Counts `count` more median vectors tried; throws past the limit.
  void Try(std::size_t count) {
    tried_ += count;
    if (tried_ > medianLimit_) throw MedianLimitError(medianLimit_);
  }
  /// Calls `visit` with each quasi-median of the triplet, each one tried.
  void EachMedian(const Triplet& t,
                  const std::function<bool(std::span<const std::uint8_t>)>& visit) {
    ForEachQuasiMedian(pool_.Codes(t.v), pool_.Codes(t.u), pool_.Codes(t.w),
                       [&](std::span<const std::uint8_t> median) {
                         Try(1);
                         return visit(median);
                       });
  }

  HaplotypePool pool_;
  std::uint32_t epsilon_;
  std::size_t medianLimit_;
  std::size_t tried_ = 0;
  std::size_t observed_ = 0;
  std::vector<std::uint32_t> distances_;  // lower triangle, row after row
  std::vector<std::uint8_t> active_;
};

std::vector<Link> Joiner::RelaxedNetwork() const {
  std::vector<std::uint32_t> nodes;
  for (std::size_t k = 0; k < active_.size(); ++k) {
    if (active_[k] != 0) nodes.push_back(static_cast<std::uint32_t>(k));
  }
  // The pairs in ascending length (a counting sort: lengths are small).
  std::uint32_t longest = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) longest = std::max(longest, Dist(nodes[i], nodes[j]));
  }
  std::vector<std::size_t> start(static_cast<std::size_t>(longest) + 2, 0);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) ++start[Dist(nodes[i], nodes[j]) + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<Link> pairs(start.back());
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const std::uint32_t d = Dist(nodes[i], nodes[j]);
      pairs[next[d]++] = Link{nodes[j], nodes[i], d};
    }
  }
  // A pair of length d is a link unless its ends are joined by links each
  // shorter than d - epsilon.
  DisjointSets parts(active_.size());
  std::vector<Link> links;
  std::size_t joined = 0;  // links already merged into the parts
  for (std::uint32_t d = 0; d <= longest; ++d) {
    for (; joined < links.size(); ++joined) {
      // links grows below, in this same loop: joined < links.size() holds.
      // cppcheck-suppress containerOutOfBounds
      const Link& shorter = links[joined];
      if (std::uint64_t{shorter.length} + epsilon_ >= d) break;
      parts.Join(shorter.a, shorter.b);
    }
    for (std::size_t p = start[d]; p < start[d + 1]; ++p) {
      if (parts.Find(pairs[p].a) != parts.Find(pairs[p].b)) links.push_back(pairs[p]);
    }
  }
  return links;
}

std::vector<Link> Joiner::WithoutObsoleteMedians(std::vector<Link> links) {
  for (;;) {
    // Each median in the set is tried again as the network is rebuilt,
    // against every sequence in it.
    const auto medians = static_cast<std::size_t>(std::count(
        active_.begin() + static_cast<std::ptrdiff_t>(observed_), active_.end(), std::uint8_t{1}));
    Try(medians * (observed_ + medians));
    std::vector<std::uint32_t> degree(active_.size(), 0);
    for (const Link& link : links) {
      ++degree[link.a];
      ++degree[link.b];
    }
    bool removed = false;
    for (std::size_t m = observed_; m < active_.size(); ++m) {
      if (active_[m] != 0 && degree[m] < 3) {
        active_[m] = 0;
        removed = true;
      }
    }
    if (!removed) return links;
    links = RelaxedNetwork();
  }
}

std::size_t Joiner::AddMedians(const std::vector<Link>& links) {
  std::vector<std::vector<std::uint32_t>> neighbours(active_.size());
  std::unordered_set<std::uint64_t> linked;
  for (const Link& link : links) {
    neighbours[link.a].push_back(link.b);
    neighbours[link.b].push_back(link.a);
    linked.insert(PairKey(link.a, link.b));
  }
  // The feasible triplets with their connection costs, in a fixed order.
  std::vector<Triplet> triplets;
  for (std::uint32_t v = 0; v < neighbours.size(); ++v) {
    auto& around = neighbours[v];
    std::sort(around.begin(), around.end());
    for (std::size_t i = 0; i < around.size(); ++i) {
      for (std::size_t j = i + 1; j < around.size(); ++j) {
        const std::uint32_t u = around[i];
        const std::uint32_t w = around[j];
        // A triplet of three links is taken once, from its smallest member.
        if (linked.count(PairKey(u, w)) != 0 && v > u) continue;
        Try(1);
        // Each position where two of them share a state costs 1 (half its
        // pairwise differences), each where all three differ 2, whichever
        // quasi-median is taken.
        const std::uint32_t uv = Dist(u, v);
        const std::uint32_t vw = Dist(v, w);
        const std::uint32_t uw = Dist(u, w);
        const std::uint32_t threeWay = pool_.ThreeWayDifferences(u, v, w);
        const auto cost = static_cast<std::uint32_t>((std::uint64_t{uv} + vw + uw + threeWay) / 2);
        // With one median, it is a node already in the set when that node's
        // distances to the three add up to the cost: one of the three, or
        // (most often) one of v's neighbours.
        bool known = threeWay == 0 && (uv + uw == cost || uv + vw == cost || uw + vw == cost);
        for (std::size_t k = 0; threeWay == 0 && !known && k < around.size(); ++k) {
          const std::uint32_t x = around[k];
          known = std::uint64_t{Dist(x, u)} + Dist(x, v) + Dist(x, w) == cost;
        }
        triplets.push_back(Triplet{v, u, w, cost, known});
      }
    }
  }
  // The least cost of a triplet with a median not yet in the set (nor taken
  // out before): the triplets in ascending cost until one has such a median.
  std::vector<std::uint32_t> order(triplets.size());
  std::iota(order.begin(), order.end(), 0U);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    return triplets[x].cost < triplets[y].cost;
  });
  std::vector<std::uint8_t> nothingNew(triplets.size(), 0);
  for (std::size_t t = 0; t < triplets.size(); ++t) {
    nothingNew[t] = triplets[t].knownMedian ? 1 : 0;
  }
  std::uint64_t least = UINT64_MAX;
  for (const std::uint32_t t : order) {
    if (nothingNew[t] != 0) continue;
    bool fresh = false;
    EachMedian(triplets[t], [&](std::span<const std::uint8_t> median) {
      fresh = pool_.Find(median) == pool_.size();
      return !fresh;
    });
    if (fresh) {
      least = triplets[t].cost;
      break;
    }
    nothingNew[t] = 1;
  }
  if (least == UINT64_MAX) return 0;
  // The new medians of every triplet of cost up to the least + epsilon, in
  // the order of the triplets.
  std::unordered_set<std::string> seen;
  std::vector<std::vector<std::uint8_t>> found;
  for (std::size_t t = 0; t < triplets.size(); ++t) {
    if (nothingNew[t] != 0 || triplets[t].cost > least + epsilon_) continue;
    EachMedian(triplets[t], [&](std::span<const std::uint8_t> median) {
      if (pool_.Find(median) == pool_.size() &&
          seen.emplace(reinterpret_cast<const char*>(median.data()), median.size()).second) {
        // It is to be compared with every sequence in the set.
        Try(pool_.size() + found.size());
        found.emplace_back(median.begin(), median.end());
      }
      return true;
    });
  }
  for (const auto& median : found) {
    AddDistances(pool_.Add(median));
    active_.push_back(1);
  }
  return found.size();
}

InferredNetwork Joiner::Run(std::span<const std::string> rows) {
  std::vector<Link> links;
  for (;;) {
    links = WithoutObsoleteMedians(RelaxedNetwork());
    if (AddMedians(links) == 0) break;
  }

  InferredNetwork network;
  network.method = InferenceMethod::kMedianJoining;
  network.epsilon = epsilon_;
  network.columns = pool_.columns();
  network.variableColumns = pool_.sites();
  std::vector<std::uint32_t> node(pool_.size(), 0);
  for (std::size_t k = 0; k < observed_; ++k) {
    node[k] = static_cast<std::uint32_t>(network.nodes.size());
    network.nodes.push_back(InferredNode{{}, pool_.Sequence(k), {}});
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    network.nodes[pool_.rowHaplotype()[r]].members.push_back(static_cast<std::uint32_t>(r + 1));
  }
  std::size_t medians = 0;
  for (std::size_t k = observed_; k < pool_.size(); ++k) {
    if (active_[k] == 0) continue;
    node[k] = static_cast<std::uint32_t>(network.nodes.size());
    network.nodes.push_back(
        InferredNode{{}, pool_.Sequence(k), "median " + std::to_string(++medians)});
  }
  for (const Link& link : links) {
    network.links.push_back(InferredLink{std::min(node[link.a], node[link.b]),
                                         std::max(node[link.a], node[link.b]), link.length});
  }
  std::sort(network.links.begin(), network.links.end(),
            [](const InferredLink& x, const InferredLink& y) {
              return x.a != y.a ? x.a < y.a : x.b < y.b;
            });
  return network;
}

}  // namespace

MedianLimitError::MedianLimitError(std::size_t limit)
    : LocatedError(Location{},
                   "median joining tried more than " + std::to_string(limit) +
                       " median vectors, its limit: --median-limit N raises it (a smaller "
                       "--epsilon needs fewer)"),
      limit_(limit) {}

bool ForEachQuasiMedian(std::span<const std::uint8_t> x, std::span<const std::uint8_t> y,
                        std::span<const std::uint8_t> z,
                        const std::function<bool(std::span<const std::uint8_t>)>& visit) {
  std::vector<std::uint8_t> median(x.size());
  std::vector<std::size_t> threeStates;
  for (std::size_t s = 0; s < x.size(); ++s) {
    if (x[s] == y[s] || x[s] == z[s]) {
      median[s] = x[s];
    } else if (y[s] == z[s]) {
      median[s] = y[s];
    } else {
      median[s] = x[s];
      threeStates.push_back(s);
    }
  }
  // An odometer over the three-state positions: 0, 1, 2 stand for x's, y's
  // and z's state.
  std::vector<std::uint8_t> digit(threeStates.size(), 0);
  for (;;) {
    if (!visit(median)) return false;
    std::size_t p = 0;
    for (; p < threeStates.size(); ++p) {
      const std::size_t s = threeStates[p];
      if (digit[p] < 2) {
        ++digit[p];
        median[s] = digit[p] == 1 ? y[s] : z[s];
        break;
      }
      digit[p] = 0;
      median[s] = x[s];
    }
    if (p == threeStates.size()) return true;
  }
}

InferredNetwork MedianJoining(std::span<const std::string> rows,
                              const MedianJoiningOptions& options) {
  Joiner joiner(rows, options);
  return joiner.Run(rows);
}

}  // namespace vek::network
