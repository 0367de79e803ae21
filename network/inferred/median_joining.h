#pragma once
// Median joining (Bandelt, Forster and Roehl 1999): the minimum spanning
// network relaxed by a tolerance, with the median vectors (every
// quasi-median) of feasible triplets added where they shorten it, until none
// is added; medians left with fewer than three links are removed.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/located_error.h"
#include "network/distances/difference_kernels.h"
#include "network/inferred/inferred_network.h"

namespace vek::network {

/// Median vectors tried before median joining gives up (see
/// MedianJoiningOptions::medianLimit): seconds of work, at most some
/// hundreds of megabytes.
inline constexpr std::size_t kDefaultMedianLimit = 50'000'000;

/// Thrown when median joining would try more median vectors than allowed: a
/// fault of the input (its sequences ask for more work than the limit), the
/// message saying how to raise the limit.
class MedianLimitError : public LocatedError {
 public:
  explicit MedianLimitError(std::size_t limit);
  std::size_t limit() const { return limit_; }

 private:
  std::size_t limit_;
};

struct MedianJoiningOptions {
  /// The tolerance: a link of length d is kept unless its ends are joined
  /// by links each shorter than d - epsilon, and the medians of every
  /// feasible triplet whose cost is at most the least cost + epsilon are
  /// added.
  std::uint32_t epsilon = 0;
  /// Median vectors tried before giving up with MedianLimitError: each
  /// feasible triplet counts one as its connection cost is computed, each
  /// quasi-median generated one more, each new median one for every
  /// sequence it is to be compared with, and each median in the set one for
  /// every sequence in it in every round that rebuilds the network (so that
  /// the medians, their distances and the rounds stay bounded too). A triplet whose three
  /// sequences differ all three ways at t positions has 3^t quasi-medians,
  /// so divergent multistate data, above all with a tolerance, can ask for
  /// far more work than any run can do.
  std::size_t medianLimit = kDefaultMedianLimit;
  KernelChoice kernel = KernelChoice::kBest;
};

/// The median-joining network of `rows` (columns 1 .. the shortest row's
/// length; in every row but the first, '-' and 'N' read as the reference's
/// base). Identical rows are one node; a single distinct sequence gives one
/// node and no link.
InferredNetwork MedianJoining(std::span<const std::string> rows,
                              const MedianJoiningOptions& options);

/// Calls `visit` with each quasi-median of three sequences of codes: at each
/// position the state two or three of them share; where all three differ,
/// each of the three states, in every combination (3^t vectors for t such
/// positions; x's states first, the first such position varying fastest).
/// The span passed is rewritten between calls. Stops early, returning false,
/// when `visit` returns false.
bool ForEachQuasiMedian(std::span<const std::uint8_t> x, std::span<const std::uint8_t> y,
                        std::span<const std::uint8_t> z,
                        const std::function<bool(std::span<const std::uint8_t>)>& visit);

}  // namespace vek::network
