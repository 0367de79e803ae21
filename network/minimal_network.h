#pragma once
// The minimum spanning network: its links, their blocks, and how many
// minimal trees there are and hold each link.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "network/minimal_links.h"

namespace vek::network {

class Progress;
class WorkerTeam;

struct NetworkLink {
  std::uint32_t a = 0;  ///< 1-based sequence numbers, a < b
  std::uint32_t b = 0;
  std::uint32_t distance = 0;
  std::uint32_t block = 0;
  std::uint32_t u = 0;  ///< its ends' nodes in the block
  std::uint32_t v = 0;
  std::uint32_t indexInBlock = 0;
  /// The share of the minimal trees that hold it.
  double support = 0.0;
};

struct NetworkBlock {
  std::uint32_t distance = 0;
  std::uint32_t nodeCount = 0;
  /// Indices into MinimalNetwork::links, ascending.
  std::vector<std::uint32_t> links;
  bool exact = true;
  mpz_class trees;
  double log10Trees = 0.0;
  /// Per link of the block: its spanning trees that hold it (exact only).
  std::vector<mpz_class> linkTrees;
};

struct MinimalNetwork {
  std::size_t sequenceCount = 0;
  std::uint64_t minimalSum = 0;
  /// In ascending pair number.
  std::vector<NetworkLink> links;
  std::vector<NetworkBlock> blocks;
  std::uint64_t groupCount = 0;
  /// Whether treeCount is exact; otherwise only log10TreeCount is known.
  bool exact = true;
  mpz_class treeCount = 1;
  double log10TreeCount = 0.0;

  /// The minimal trees that hold link `index`, when the count is exact.
  std::optional<mpz_class> LinkTrees(std::size_t index) const;
  /// Whether the link lies in every minimal tree.
  bool InEveryTree(std::size_t index) const { return blocks[links[index].block].links.size() == 1; }
};

/// The network of `sequenceCount` sequences from its links.
MinimalNetwork BuildNetwork(std::size_t sequenceCount, const MinimalLinks& found, WorkerTeam& team,
                            Progress& progress);

}  // namespace vek::network
