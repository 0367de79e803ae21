#include "network/spanning/minimal_network.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "network/spanning/block_count.h"
#include "network/spanning/tie_blocks.h"

namespace vek::network {

namespace {

/// Blocks whose count takes up to this many products (a few tenths of a
/// second) are counted many at a time, one thread each; the others one at a
/// time, with every thread on it.
constexpr double kSmallBlockWork = 1e8;

}  // namespace

std::optional<mpz_class> MinimalNetwork::LinkTrees(std::size_t index) const {
  if (!exact) return std::nullopt;
  const NetworkLink& link = links[index];
  const NetworkBlock& block = blocks[link.block];
  mpz_class others;
  mpz_divexact(others.get_mpz_t(), treeCount.get_mpz_t(), block.trees.get_mpz_t());
  return others * block.linkTrees[link.indexInBlock];
}

SequenceGroups SequenceGroups::Singletons(std::size_t count) {
  SequenceGroups groups;
  groups.start.resize(count + 1);
  std::iota(groups.start.begin(), groups.start.end(), 0U);
  groups.members.resize(count);
  std::iota(groups.members.begin(), groups.members.end(), 0U);
  return groups;
}

MinimalNetwork BuildNetwork(std::size_t sequenceCount, const MinimalLinks& found, WorkerTeam& team,
                            Progress& progress, const SupportPrecision& precision) {
  return BuildGroupedNetwork(SequenceGroups::Singletons(sequenceCount), found, team, progress,
                             kSpelledOutLinks, precision);
}

namespace {

/// The blocks as BuildGroupedNetwork lays them out: first each group of
/// identical sequences (its links of length 0 come first in Kruskal's
/// order), then the tie blocks between the groups, each as a multigraph over
/// its groups, a link standing for its member pairs.
struct GroupedBlocks {
  std::vector<std::uint32_t> completeGroups;  ///< the groups of more than one sequence
  std::vector<BlockGraph> graphs;             ///< one per tie block
  std::vector<std::uint32_t> rank;            ///< each found link's place in its tie block
  std::uint64_t linkCount = 0;                ///< the member pairs of every block

  [[nodiscard]] std::uint32_t Base() const {
    return static_cast<std::uint32_t>(completeGroups.size());
  }
};

/// The blocks of `network`, their distances and node counts, and the graphs
/// of the tie blocks.
GroupedBlocks LayOutBlocks(const SequenceGroups& groups, const MinimalLinks& found,
                           const TieBlocks& tie, MinimalNetwork& network) {
  GroupedBlocks laid;
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    if (groups.Members(g).size() > 1) laid.completeGroups.push_back(g);
  }
  const std::uint32_t base = laid.Base();
  network.groupCount = tie.groupCount + base;
  network.blocks.resize(base + tie.blocks.size());
  for (std::uint32_t c = 0; c < base; ++c) {
    const std::uint64_t k = groups.Members(laid.completeGroups[c]).size();
    network.blocks[c].distance = 0;
    network.blocks[c].nodeCount = static_cast<std::uint32_t>(k);
    laid.linkCount += k * (k - 1) / 2;
  }
  laid.graphs.resize(tie.blocks.size());
  laid.rank.resize(found.links.size());
  for (std::size_t b = 0; b < tie.blocks.size(); ++b) {
    NetworkBlock& block = network.blocks[base + b];
    block.distance = tie.blocks[b].distance;
    block.nodeCount = tie.blocks[b].nodeCount;
    BlockGraph& graph = laid.graphs[b];
    graph.nodeCount = block.nodeCount;
    bool copied = false;
    for (std::uint32_t k = 0; k < tie.blocks[b].links.size(); ++k) {
      const std::uint32_t given = tie.blocks[b].links[k];
      const CandidateLink& link = found.links[given];
      laid.rank[given] = k;
      graph.u.push_back(tie.places[given].u);
      graph.v.push_back(tie.places[given].v);
      const std::uint64_t copies =
          std::uint64_t{groups.Members(link.a).size()} * groups.Members(link.b).size();
      if (link.distance == 0 && copies != 1) {
        throw std::logic_error("a link of length 0 from a group of identical sequences");
      }
      graph.copies.push_back(copies);
      copied = copied || copies != 1;
      laid.linkCount += copies;
    }
    if (!copied) graph.copies.clear();
  }
  return laid;
}

/// The links of `network`: every member pair when it is spelled out, else
/// one link per two groups; in the order of their sequences, each listed in
/// its block.
void ListLinks(const SequenceGroups& groups, const MinimalLinks& found, const TieBlocks& tie,
               const GroupedBlocks& laid, MinimalNetwork& network) {
  const std::uint32_t base = laid.Base();
  network.links.reserve(network.spelledOut ? laid.linkCount : found.links.size());
  for (std::size_t i = 0; i < found.links.size(); ++i) {
    const CandidateLink& link = found.links[i];
    const LinkPlace& place = tie.places[i];
    NetworkLink out;
    out.distance = link.distance;
    out.block = base + place.block;
    out.indexInBlock = laid.rank[i];
    if (!network.spelledOut) {
      out.a = groups.Members(link.a).front() + 1;
      out.b = groups.Members(link.b).front() + 1;
      out.u = place.u;
      out.v = place.v;
      out.copies = std::uint64_t{groups.Members(link.a).size()} * groups.Members(link.b).size();
      network.links.push_back(out);
      continue;
    }
    for (const std::uint32_t x : groups.Members(link.a)) {
      for (const std::uint32_t y : groups.Members(link.b)) {
        out.a = std::min(x, y) + 1;
        out.b = std::max(x, y) + 1;
        out.u = x < y ? place.u : place.v;
        out.v = x < y ? place.v : place.u;
        network.links.push_back(out);
      }
    }
  }
  for (std::uint32_t c = 0; c < base && network.spelledOut; ++c) {
    const std::span<const std::uint32_t> members = groups.Members(laid.completeGroups[c]);
    for (std::uint32_t i = 0; i < members.size(); ++i) {
      for (std::uint32_t j = i + 1; j < members.size(); ++j) {
        NetworkLink out;
        out.a = members[i] + 1;
        out.b = members[j] + 1;
        out.block = c;
        out.u = i;
        out.v = j;
        network.links.push_back(out);
      }
    }
  }
  std::sort(network.links.begin(), network.links.end(),
            [](const NetworkLink& x, const NetworkLink& y) {
              return x.b != y.b ? x.b < y.b : x.a < y.a;
            });
  for (std::uint32_t p = 0; p < network.links.size(); ++p)
    network.blocks[network.links[p].block].links.push_back(p);
}

/// Counts the blocks, the small ones many at a time, the large ones with
/// every worker on one, and gives each link its support.
void CountBlocks(const GroupedBlocks& laid, WorkerTeam& team, Progress& progress,
                 const SupportPrecision& precision, MinimalNetwork& network) {
  const std::uint32_t base = laid.Base();
  std::vector<std::vector<double>> support(network.blocks.size());
  std::vector<std::vector<double>> supportError(network.blocks.size());
  auto store = [&](std::uint32_t b, BlockCount&& count) {
    NetworkBlock& block = network.blocks[b];
    block.exact = count.exact;
    block.trees = std::move(count.trees);
    block.log10Trees = count.log10Trees;
    block.linkTrees = std::move(count.linkTrees);
    block.log10TreesError = count.log10TreesError;
    block.projections = count.projections;
    support[b] = std::move(count.support);
    supportError[b] = std::move(count.supportError);
  };
  auto countAlone = [&](std::uint32_t b, WorkerTeam& workers) {
    if (b < base) return CountCompleteBlock(network.blocks[b].nodeCount);
    return CountBlock(laid.graphs[b - base], workers, kExactWork, precision);
  };
  std::vector<std::uint32_t> small;
  std::vector<std::uint32_t> large;
  for (std::uint32_t b = 0; b < network.blocks.size(); ++b) {
    const bool byItself = b < base || CountingWork(laid.graphs[b - base]) <= kSmallBlockWork;
    (byItself ? small : large).push_back(b);
  }
  progress.Begin("counting", network.blocks.size());
  std::atomic<std::uint64_t> done{0};
  WorkerTeam alone(1);
  // One block at a time: a few heavy ones must not queue behind each other.
  ParallelFor(team, small.size(), 1, [&](std::size_t begin, std::size_t end, int worker) {
    for (std::size_t i = begin; i < end; ++i) store(small[i], countAlone(small[i], alone));
    const std::uint64_t now = done.fetch_add(end - begin) + (end - begin);
    if (worker == 0) progress.Update(now);
  });
  // cppcheck 2.10 misses the push_back through the conditional above.
  // cppcheck-suppress knownEmptyContainer
  for (const std::uint32_t b : large) {
    store(b, countAlone(b, team));
    progress.Update(done.fetch_add(1) + 1);
  }
  for (NetworkLink& link : network.links) {
    link.support = support[link.block][link.indexInBlock];
    const std::vector<double>& error = supportError[link.block];
    if (!error.empty()) link.supportError = error[link.indexInBlock];
  }
  progress.End();
}

/// The network's tree count from its blocks': their product when every
/// block was counted exactly, and its logarithm.
void MultiplyBlockCounts(MinimalNetwork& network) {
  network.exact = std::all_of(network.blocks.begin(), network.blocks.end(),
                              [](const NetworkBlock& block) { return block.exact; });
  network.log10TreeCount = 0.0;
  network.log10TreeCountError = 0.0;
  for (const NetworkBlock& block : network.blocks) {
    network.log10TreeCount += block.log10Trees;
    network.log10TreeCountError += block.log10TreesError;
    network.projections = std::max(network.projections, block.projections);
  }
  network.treeCount = 1;
  if (!network.exact) return;
  // The product, pairing factors of like size.
  std::vector<mpz_class> factors;
  for (const NetworkBlock& block : network.blocks) {
    if (block.trees != 1) factors.push_back(block.trees);
  }
  while (factors.size() > 1) {
    std::vector<mpz_class> next;
    for (std::size_t i = 0; i + 1 < factors.size(); i += 2)
      next.push_back(factors[i] * factors[i + 1]);
    if (factors.size() % 2 == 1) next.push_back(factors.back());
    factors.swap(next);
  }
  if (!factors.empty()) network.treeCount = factors.front();
  if (network.treeCount != 0) {
    long exponent = 0;
    const double mantissa = mpz_get_d_2exp(&exponent, network.treeCount.get_mpz_t());
    network.log10TreeCount = std::log10(mantissa) + static_cast<double>(exponent) * std::log10(2.0);
  }
}

}  // namespace

MinimalNetwork BuildGroupedNetwork(const SequenceGroups& groups, const MinimalLinks& found,
                                   WorkerTeam& team, Progress& progress,
                                   std::uint64_t spelledOutLimit,
                                   const SupportPrecision& precision) {
  MinimalNetwork network;
  network.sequenceCount = groups.members.size();
  network.minimalSum = found.minimalSum;
  progress.Begin("grouping", 1);
  const TieBlocks tie = SortIntoBlocks(groups.size(), found.links);
  const GroupedBlocks laid = LayOutBlocks(groups, found, tie, network);
  network.spelledOut = laid.linkCount <= spelledOutLimit;
  if (network.spelledOut && laid.linkCount >= UINT32_MAX) {
    throw std::length_error("more links than a network holds");
  }
  ListLinks(groups, found, tie, laid, network);
  progress.End();
  CountBlocks(laid, team, progress, precision, network);
  MultiplyBlockCounts(network);
  return network;
}

}  // namespace vek::network
