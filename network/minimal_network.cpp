#include "network/minimal_network.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>

#include "network/block_count.h"
#include "network/progress.h"
#include "network/tie_blocks.h"
#include "network/worker_team.h"

namespace vek::network {

namespace {

/// Blocks up to this many nodes are counted many at a time, one thread each.
constexpr std::uint32_t kSmallBlock = 48;

}  // namespace

std::optional<mpz_class> MinimalNetwork::LinkTrees(std::size_t index) const {
  if (!exact) return std::nullopt;
  const NetworkLink& link = links[index];
  const NetworkBlock& block = blocks[link.block];
  mpz_class others;
  mpz_divexact(others.get_mpz_t(), treeCount.get_mpz_t(), block.trees.get_mpz_t());
  return others * block.linkTrees[link.indexInBlock];
}

MinimalNetwork BuildNetwork(std::size_t sequenceCount, const MinimalLinks& found, WorkerTeam& team,
                            Progress& progress) {
  MinimalNetwork network;
  network.sequenceCount = sequenceCount;
  network.minimalSum = found.minimalSum;
  progress.Begin("grouping", 1);
  TieBlocks tie = SortIntoBlocks(sequenceCount, found.links);
  network.groupCount = tie.groupCount;

  // Links in ascending pair number.
  std::vector<std::uint32_t> order(found.links.size());
  std::iota(order.begin(), order.end(), 0U);
  std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    return PairNumberOf(found.links[x]) < PairNumberOf(found.links[y]);
  });
  std::vector<std::uint32_t> position(order.size());
  network.links.resize(order.size());
  for (std::uint32_t p = 0; p < order.size(); ++p) {
    const CandidateLink& link = found.links[order[p]];
    const LinkPlace& place = tie.places[order[p]];
    position[order[p]] = p;
    NetworkLink& out = network.links[p];
    out.a = link.a + 1;
    out.b = link.b + 1;
    out.distance = link.distance;
    out.block = place.block;
    out.u = place.u;
    out.v = place.v;
  }
  network.blocks.resize(tie.blocks.size());
  for (std::size_t b = 0; b < tie.blocks.size(); ++b) {
    NetworkBlock& block = network.blocks[b];
    block.distance = tie.blocks[b].distance;
    block.nodeCount = tie.blocks[b].nodeCount;
    for (const std::uint32_t given : tie.blocks[b].links) block.links.push_back(position[given]);
    std::sort(block.links.begin(), block.links.end());
    for (std::uint32_t k = 0; k < block.links.size(); ++k)
      network.links[block.links[k]].indexInBlock = k;
  }
  progress.End();

  // Count the blocks: the small ones many at a time, the large ones with
  // every worker on one.
  auto graphOf = [&](const NetworkBlock& block) {
    BlockGraph graph;
    graph.nodeCount = block.nodeCount;
    for (const std::uint32_t l : block.links) {
      graph.u.push_back(network.links[l].u);
      graph.v.push_back(network.links[l].v);
    }
    return graph;
  };
  auto store = [&](NetworkBlock& block, BlockCount&& count) {
    block.exact = count.exact;
    block.trees = std::move(count.trees);
    block.log10Trees = count.log10Trees;
    block.linkTrees = std::move(count.linkTrees);
    for (std::size_t k = 0; k < block.links.size(); ++k)
      network.links[block.links[k]].support = count.support[k];
  };
  std::vector<std::uint32_t> small;
  std::vector<std::uint32_t> large;
  for (std::uint32_t b = 0; b < network.blocks.size(); ++b) {
    (network.blocks[b].nodeCount <= kSmallBlock ? small : large).push_back(b);
  }
  progress.Begin("counting", network.blocks.size());
  std::atomic<std::uint64_t> done{0};
  WorkerTeam alone(1);
  ParallelFor(team, small.size(), 64, [&](std::size_t begin, std::size_t end, int worker) {
    for (std::size_t i = begin; i < end; ++i) {
      NetworkBlock& block = network.blocks[small[i]];
      store(block, CountBlock(graphOf(block), alone));
    }
    const std::uint64_t now = done.fetch_add(end - begin) + (end - begin);
    if (worker == 0) progress.Update(now);
  });
  // cppcheck 2.10 misses the push_back through the conditional above.
  // cppcheck-suppress knownEmptyContainer
  for (const std::uint32_t b : large) {
    store(network.blocks[b], CountBlock(graphOf(network.blocks[b]), team));
    progress.Update(done.fetch_add(1) + 1);
  }
  progress.End();

  network.exact = std::all_of(network.blocks.begin(), network.blocks.end(),
                              [](const NetworkBlock& block) { return block.exact; });
  network.log10TreeCount = 0.0;
  for (const NetworkBlock& block : network.blocks) network.log10TreeCount += block.log10Trees;
  network.treeCount = 1;
  if (network.exact) {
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
      network.log10TreeCount =
          std::log10(mantissa) + static_cast<double>(exponent) * std::log10(2.0);
    }
  }
  return network;
}

}  // namespace vek::network
