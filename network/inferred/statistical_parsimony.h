#pragma once
// Statistical parsimony (Templeton, Crandall and Sing 1992): haplotypes
// joined in increasing order of distance up to the connection limit, every
// pair of equal distance between two parts not yet joined connected (so that
// equal-length alternatives stay as loops), each connection run through the
// nodes that already carry some of its changes and filled with unsampled
// intermediate haplotypes, so that every link is one mutation.

#include <cstdint>
#include <span>
#include <string>

#include "network/distances/difference_kernels.h"
#include "network/inferred/inferred_network.h"
#include "network/inferred/parsimony_limit.h"

namespace vek::network {

struct StatisticalParsimonyOptions {
  /// The connection limit as a probability of parsimony (0 < p < 1), used
  /// when `steps` is 0.
  double probability = 0.95;
  /// The connection limit as a number of steps; 0: from `probability`.
  std::uint32_t steps = 0;
  /// Breaks every loop by the criteria of Crandall and Templeton 1993
  /// (network/inferred/loop_resolution.h).
  bool resolveLoops = false;
  /// The most pairs of haplotypes held at once: past it, the pairs of the
  /// farther distances are found again once the nearer ones are joined.
  std::size_t pairBudget = std::size_t{1} << 25;
  KernelChoice kernel = KernelChoice::kBest;
  /// The sequences each row stands for (rows merged beforehand stand for
  /// several); empty: one each. They order the pairs of equal distance and
  /// weigh the frequency criterion of `resolveLoops`.
  std::span<const std::size_t> rowSequences{};
};

/// The network of `rows` (columns 1 .. the shortest row's length; in every
/// row but the first, '-' and 'N' read as the reference's base); identical
/// rows are one node.
InferredNetwork StatisticalParsimony(std::span<const std::string> rows,
                                     const StatisticalParsimonyOptions& options);

}  // namespace vek::network
