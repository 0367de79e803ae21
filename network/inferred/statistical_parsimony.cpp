#include "network/inferred/statistical_parsimony.h"

#include <algorithm>
#include <bit>
#include <unordered_set>
#include <utility>
#include <vector>

#include "network/inferred/haplotype_pool.h"
#include "network/inferred/loop_resolution.h"
#include "network/spanning/disjoint_sets.h"

namespace vek::network {

namespace {

struct Pair {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

/// One end of a link: the node at the other end and the variable column
/// the link changes.
struct Step {
  std::uint32_t node = 0;
  std::uint32_t site = 0;
};

/// The nodes of the interval between a connection's ends that the network
/// already reaches from one end, each changed in a subset of the columns in
/// which the ends differ (bit i: the i-th such column carries the far end's
/// state).
struct Reach {
  std::vector<std::uint32_t> nodes;
  std::vector<std::uint64_t> masks;  // nodes.size() x words
};

/// The network as it grows: the pool of haplotypes (observed, then
/// intermediates), its links with the column each changes, and its parts.
class Growth {
 public:
  Growth(HaplotypePool& pool, std::size_t observed) : pool_(pool), parts_(observed) {
    adjacent_.resize(observed);
    std::size_t symbols = 1;
    for (std::size_t k = 0; k < observed; ++k) {
      for (const std::uint8_t code : pool.Codes(k))
        symbols = std::max<std::size_t>(symbols, code + 1U);
    }
    symbols_ = symbols;
    counts_.assign(pool.sites() * symbols_, 0);
    for (std::size_t k = 0; k < observed; ++k) {
      const auto codes = pool.Codes(k);
      for (std::size_t s = 0; s < codes.size(); ++s) ++counts_[s * symbols_ + codes[s]];
    }
    position_.assign(pool.sites(), -1);
  }

  DisjointSets& parts() { return parts_; }
  const std::vector<Pair>& links() const { return links_; }

  /// Connects observed haplotypes a and b by a path as long as their
  /// distance: from the nodes the network already reaches from either end
  /// within the interval between them, the two closest are joined by new
  /// one-step links, each new node a real sequence between them.
  void Connect(std::uint32_t a, std::uint32_t b) {
    const auto fromCodes = pool_.Codes(a);
    const auto toCodes = pool_.Codes(b);
    from_.assign(fromCodes.begin(), fromCodes.end());
    to_.assign(toCodes.begin(), toCodes.end());
    differing_.clear();
    for (std::size_t s = 0; s < from_.size(); ++s) {
      if (from_[s] != to_[s]) {
        position_[s] = static_cast<int>(differing_.size());
        differing_.push_back(static_cast<std::uint32_t>(s));
      }
    }
    words_ = (differing_.size() + 63) / 64;
    Walk(a, true, forward_);
    Walk(b, false, backward_);
    std::size_t bestX = 0;
    std::size_t bestY = 0;
    int bestCost = -1;
    for (std::size_t y = 0; y < backward_.nodes.size() && bestCost != 0; ++y) {
      const std::uint64_t* my = backward_.masks.data() + y * words_;
      for (std::size_t x = 0; x < forward_.nodes.size(); ++x) {
        const std::uint64_t* mx = forward_.masks.data() + x * words_;
        int cost = 0;
        bool inside = true;
        for (std::size_t w = 0; w < words_ && inside; ++w) {
          inside = (mx[w] & ~my[w]) == 0;
          cost += std::popcount(my[w]) - std::popcount(mx[w]);
        }
        if (inside && (bestCost < 0 || cost < bestCost)) {
          bestCost = cost;
          bestX = x;
          bestY = y;
          if (cost == 0) break;  // a node both ends reach: the path is there
        }
      }
    }
    if (bestCost > 0) Fill(forward_.nodes[bestX], backward_.nodes[bestY]);
    for (const std::uint32_t s : differing_) position_[s] = -1;
  }

 private:
  /// The nodes reached from `start` over links that each move one more
  /// column from the near end's state to the far end's (backwards from b:
  /// from the far end's to the near end's).
  void Walk(std::uint32_t start, bool forward, Reach& reach) {
    reach.nodes.assign(1, start);
    reach.masks.assign(words_, forward ? 0 : ~std::uint64_t{0});
    if (!forward && words_ > 0 && differing_.size() % 64 != 0) {
      reach.masks[words_ - 1] = (std::uint64_t{1} << (differing_.size() % 64)) - 1;
    }
    const std::vector<std::uint8_t>& leave = forward ? from_ : to_;
    const std::vector<std::uint8_t>& enter = forward ? to_ : from_;
    ++stamp_;
    seen_.resize(pool_.size(), 0);
    seen_[start] = stamp_;
    for (std::size_t k = 0; k < reach.nodes.size(); ++k) {
      const std::uint32_t node = reach.nodes[k];
      const auto codes = pool_.Codes(node);
      for (const Step& step : adjacent_[node]) {
        const int i = position_[step.site];
        if (i < 0 || seen_[step.node] == stamp_ || codes[step.site] != leave[step.site] ||
            pool_.Codes(step.node)[step.site] != enter[step.site]) {
          continue;
        }
        seen_[step.node] = stamp_;
        reach.nodes.push_back(step.node);
        const std::size_t at = reach.masks.size();
        reach.masks.resize(at + words_);
        std::copy_n(reach.masks.begin() + static_cast<std::ptrdiff_t>(k * words_), words_,
                    reach.masks.begin() + static_cast<std::ptrdiff_t>(at));
        reach.masks[at + static_cast<std::size_t>(i) / 64] ^= std::uint64_t{1} << (i % 64);
      }
    }
  }

  /// One-step links from node x to node y (x's changes a subset of y's):
  /// each step to an existing node when one lies on the way, else the
  /// change whose new state the observed haplotypes hold most often (so that
  /// the intermediate lies close to them), of equal counts the lowest column.
  void Fill(std::uint32_t x, std::uint32_t y) {
    const auto start = pool_.Codes(x);
    current_.assign(start.begin(), start.end());
    const auto end = pool_.Codes(y);
    remaining_.clear();
    for (const std::uint32_t s : differing_) {
      if (current_[s] != end[s]) remaining_.push_back(s);
    }
    std::uint32_t node = x;
    while (!remaining_.empty()) {
      std::size_t best = 0;
      if (remaining_.size() > 1) {
        bool bestExists = false;
        long bestScore = 0;
        for (std::size_t r = 0; r < remaining_.size(); ++r) {
          const std::uint32_t s = remaining_[r];
          const std::uint8_t was = current_[s];
          current_[s] = to_[s];
          const bool exists = pool_.Find(current_) != pool_.size();
          current_[s] = was;
          const long score = static_cast<long>(counts_[s * symbols_ + to_[s]]) -
                             static_cast<long>(counts_[s * symbols_ + was]);
          if (r == 0 || (exists && !bestExists) || (exists == bestExists && score > bestScore)) {
            best = r;
            bestExists = exists;
            bestScore = score;
          }
        }
      }
      const std::uint32_t s = remaining_[best];
      remaining_.erase(remaining_.begin() + static_cast<std::ptrdiff_t>(best));
      current_[s] = to_[s];
      std::uint32_t next = y;
      if (!remaining_.empty()) {
        const std::size_t before = pool_.size();
        next = static_cast<std::uint32_t>(pool_.Add(current_));
        if (next == before) {
          parts_.Add();
          adjacent_.emplace_back();
        }
      }
      AddLink(node, next, s);
      node = next;
    }
  }

  void AddLink(std::uint32_t a, std::uint32_t b, std::uint32_t site) {
    const std::uint64_t key = (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
    if (!keys_.insert(key).second) return;
    links_.push_back(Pair{std::min(a, b), std::max(a, b)});
    adjacent_[a].push_back(Step{b, site});
    adjacent_[b].push_back(Step{a, site});
    parts_.Join(a, b);
  }

  HaplotypePool& pool_;
  DisjointSets parts_;
  std::vector<std::vector<Step>> adjacent_;
  std::vector<Pair> links_;
  std::unordered_set<std::uint64_t> keys_;
  std::size_t symbols_ = 1;
  std::vector<std::uint32_t> counts_;  // observed haplotypes per (column, state)
  // Scratch of one connection.
  std::vector<int> position_;  // column -> its index among the differing ones, or -1
  std::vector<std::uint32_t> differing_;
  std::vector<std::uint8_t> from_;
  std::vector<std::uint8_t> to_;
  std::vector<std::uint8_t> current_;
  std::vector<std::uint32_t> remaining_;
  std::size_t words_ = 0;
  Reach forward_;
  Reach backward_;
  std::vector<std::uint32_t> seen_;
  std::uint32_t stamp_ = 0;
};

/// The pairs of observed haplotypes in different parts (by `part`) whose
/// distance is `low` to `high`, by distance (element d - low); where they
/// would be more than `budget`, `high` comes down to the largest distance
/// that keeps them within it (never below `low`), and the rest is left to a
/// later call.
std::vector<std::vector<Pair>> CollectPairs(const HaplotypePool& pool,
                                            const std::vector<std::uint32_t>& part,
                                            std::uint32_t low, std::uint32_t& high,
                                            std::size_t budget) {
  std::vector<std::vector<Pair>> classes(high - low + 1);
  std::size_t held = 0;
  const auto observed = static_cast<std::uint32_t>(part.size());
  for (std::uint32_t i = 0; i < observed; ++i) {
    for (std::uint32_t j = i + 1; j < observed; ++j) {
      if (part[i] == part[j]) continue;
      const std::uint32_t d = pool.DistanceUpTo(i, j, high);
      if (d < low || d > high) continue;
      classes[d - low].push_back(Pair{i, j});
      if (++held <= budget || high == low) continue;
      // Over the budget: the farthest distances go, as many as it takes.
      while (held > budget && high > low) {
        held -= classes[high - low].size();
        std::vector<Pair>().swap(classes[high - low]);
        --high;
      }
      classes.resize(high - low + 1);
    }
  }
  return classes;
}

}  // namespace

InferredNetwork StatisticalParsimony(std::span<const std::string> rows,
                                     const StatisticalParsimonyOptions& options) {
  HaplotypePool pool(rows, options.kernel);
  InferredNetwork network;
  network.method = InferenceMethod::kStatisticalParsimony;
  network.columns = pool.columns();
  network.variableColumns = pool.sites();
  network.probability = options.steps == 0 ? options.probability : 0.0;
  const std::uint32_t limit =
      options.steps != 0 ? options.steps : ParsimonyLimit(pool.columns(), options.probability);
  network.connectionLimit = limit;

  const std::size_t observed = pool.size();
  std::vector<std::uint64_t> weight(observed, 0);
  const std::vector<std::uint32_t>& rowHaplotype = pool.rowHaplotype();
  for (std::size_t r = 0; r < rowHaplotype.size(); ++r) {
    weight[rowHaplotype[r]] += r < options.rowSequences.size() ? options.rowSequences[r] : 1;
  }

  Growth growth(pool, observed);
  // No two haplotypes lie farther apart than the variable columns.
  const std::uint32_t last = static_cast<std::uint32_t>(
      std::min<std::size_t>(limit, std::max<std::size_t>(pool.sites(), 1)));
  std::vector<std::uint32_t> atStart(observed);
  for (std::uint32_t low = 1; low <= last;) {
    for (std::uint32_t k = 0; k < observed; ++k) atStart[k] = growth.parts().Find(k);
    std::uint32_t high = last;
    std::vector<std::vector<Pair>> classes =
        CollectPairs(pool, atStart, low, high, options.pairBudget);
    for (std::uint32_t d = low; d <= high; ++d) {
      std::vector<Pair>& pairs = classes[d - low];
      // Every pair between parts apart when this distance was reached.
      if (d > low) {
        for (std::uint32_t k = 0; k < observed; ++k) atStart[k] = growth.parts().Find(k);
      }
      std::erase_if(pairs, [&](const Pair& p) { return atStart[p.a] == atStart[p.b]; });
      // Those whose ends stand for the most sequences first.
      std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& x, const Pair& y) {
        return weight[x.a] + weight[x.b] > weight[y.a] + weight[y.b];
      });
      for (const Pair& p : pairs) growth.Connect(p.a, p.b);
      std::vector<Pair>().swap(pairs);
    }
    low = high + 1;
  }

  for (std::size_t k = 0; k < pool.size(); ++k) {
    network.nodes.push_back(
        InferredNode{{},
                     pool.Sequence(k),
                     k < observed ? "" : "intermediate " + std::to_string(k - observed + 1)});
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    network.nodes[pool.rowHaplotype()[r]].members.push_back(static_cast<std::uint32_t>(r + 1));
  }
  for (const Pair& link : growth.links()) network.links.push_back(InferredLink{link.a, link.b, 1});
  std::sort(network.links.begin(), network.links.end(),
            [](const InferredLink& x, const InferredLink& y) {
              return std::pair{x.a, x.b} < std::pair{y.a, y.b};
            });
  network.components = CountParts(network);
  network.loops = network.links.size() + network.components - network.nodes.size();
  if (options.resolveLoops) {
    weight.resize(network.nodes.size(), 0);
    ResolveLoops(network, weight);
  }
  return network;
}

}  // namespace vek::network
