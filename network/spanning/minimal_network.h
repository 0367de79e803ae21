#pragma once
// The minimum spanning network: its links, their blocks, and how many
// minimal trees there are and hold each link.

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "network/spanning/block_estimate.h"
#include "network/spanning/minimal_links.h"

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
  /// Its entry in the block's linkTrees.
  std::uint32_t indexInBlock = 0;
  /// The share of the minimal trees that hold it, and the standard error of
  /// that share where it is estimated by projection (0 where it is exact or
  /// factorised, to rounding).
  double support = 0.0;
  double supportError = 0.0;
  /// The member pairs it stands for: 1, but in a network too large to spell
  /// every member pair out (MinimalNetwork::spelledOut false), where a link
  /// joins the first members of two groups of identical sequences and
  /// stands for every pair of their members, each with its distance,
  /// support and tree count.
  std::uint64_t copies = 1;
};

struct NetworkBlock {
  std::uint32_t distance = 0;
  std::uint32_t nodeCount = 0;
  /// Indices into MinimalNetwork::links, ascending.
  std::vector<std::uint32_t> links;
  bool exact = true;
  mpz_class trees;
  double log10Trees = 0.0;
  /// Half the width of the interval about log10Trees that holds the count
  /// (0 when exact), and the random projections its supports took (0 when
  /// they are not estimated).
  double log10TreesError = 0.0;
  std::size_t projections = 0;
  /// The block's spanning trees that hold a link (exact only), per
  /// NetworkLink::indexInBlock. Links that are copies of one another (the
  /// same two groups of identical sequences) share one entry.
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
  /// Half the width of the interval about log10TreeCount that holds the
  /// count: the blocks' added up (0 when exact).
  double log10TreeCountError = 0.0;
  /// The most random projections a block's supports took; 0 when no support
  /// is estimated.
  std::size_t projections = 0;
  /// Whether `links` holds every member pair, the links of length 0 within
  /// each group of identical sequences among them. Otherwise (beyond
  /// kSpelledOutLinks member pairs) `links` holds one link per two groups
  /// (NetworkLink::copies), and the links within a group are known from
  /// its complete block alone: k^(k-2) trees for k members, each link in
  /// 2/k of them.
  bool spelledOut = true;

  /// The minimal trees that hold link `index`, when the count is exact. Each
  /// call divides the tree count by its block's: for many links of a large
  /// count, LinkTreesLog10 is far cheaper.
  std::optional<mpz_class> LinkTrees(std::size_t index) const;
  /// The base-10 logarithm of the minimal trees that hold link `index`
  /// (log10TreeCount plus that of its support), exact count or not.
  double LinkTreesLog10(std::size_t index) const {
    return log10TreeCount + std::log10(links[index].support);
  }
  /// Half the width of the interval about LinkTreesLog10: the count's, and
  /// two standard errors of the support (0 when exact).
  double LinkTreesLog10Error(std::size_t index) const {
    const NetworkLink& link = links[index];
    const double share = link.support > 0.0 ? 2.0 * link.supportError / link.support : 0.0;
    return log10TreeCountError + (share > 0.0 ? std::log10(1.0 + share) : 0.0);
  }
  /// Whether the link lies in every minimal tree.
  bool InEveryTree(std::size_t index) const {
    return links[index].copies == 1 && blocks[links[index].block].links.size() == 1;
  }
};

/// Member pairs that a network spells out as links of their own.
inline constexpr std::uint64_t kSpelledOutLinks = std::uint64_t{1} << 22;

/// Sequences that are one another's exact copies: group g holds
/// members[start[g]] .. members[start[g + 1] - 1], ascending; the groups are
/// in order of their first members, and every sequence is in one.
struct SequenceGroups {
  std::vector<std::uint32_t> start{0};
  std::vector<std::uint32_t> members;

  std::size_t size() const { return start.size() - 1; }
  std::span<const std::uint32_t> Members(std::size_t group) const {
    return {members.data() + start[group], members.data() + start[group + 1]};
  }
  /// Each of `count` sequences alone.
  static SequenceGroups Singletons(std::size_t count);
};

/// The network of `sequenceCount` sequences from its links.
MinimalNetwork BuildNetwork(std::size_t sequenceCount, const MinimalLinks& found, WorkerTeam& team,
                            Progress& progress, const SupportPrecision& precision = {});

/// The network of the sequences in `groups` from the links between the
/// groups (`found`, in group numbers, as FindMinimalLinks gives them for
/// one member of each group, none of length 0). A group of k members is a
/// complete block of links of length 0; a link between groups of j and k
/// members stands for its j k member pairs, each counted as a link of its
/// own. The result lists every member pair, as BuildNetwork does from all
/// the links, and counts the same, up to `spelledOutLimit` member pairs;
/// beyond, one link per two groups (MinimalNetwork::spelledOut). The count
/// works on the groups, so its cost does not grow with the copies.
MinimalNetwork BuildGroupedNetwork(const SequenceGroups& groups, const MinimalLinks& found,
                                   WorkerTeam& team, Progress& progress,
                                   std::uint64_t spelledOutLimit = kSpelledOutLinks,
                                   const SupportPrecision& precision = {});

}  // namespace vek::network
