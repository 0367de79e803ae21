#pragma once
// Every pairwise distance at once, in a square of 16-bit entries, while it
// fits in memory.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek::network {

class EncodedSequences;
class Progress;
class WorkerTeam;

class DistanceTable {
 public:
  explicit DistanceTable(std::size_t count) : count_(count), entries_(count * count, 0) {}

  std::size_t count() const { return count_; }
  std::uint16_t At(std::size_t a, std::size_t b) const { return entries_[a * count_ + b]; }
  const std::uint16_t* Row(std::size_t a) const { return entries_.data() + a * count_; }
  void Set(std::size_t a, std::size_t b, std::uint16_t d) {
    entries_[a * count_ + b] = d;
    entries_[b * count_ + a] = d;
  }

 private:
  std::size_t count_;
  std::vector<std::uint16_t> entries_;
};

/// Largest distance a table entry holds.
inline constexpr std::uint32_t kLargestTableDistance = UINT16_MAX;

/// The largest table kept: beyond it the distances counted on the fly find
/// the links as fast (100,000 x 1,000: 8.4 s with a table of 4 GB, 8.7 s
/// without, in 282 MB).
inline constexpr std::uint64_t kLargestTableBytes = std::uint64_t{1} << 30;

/// Whether a table of `count` sequences whose distances reach at most
/// `largestDistance` is kept: its entries fit 16 bits and take at most
/// kLargestTableBytes and less than a quarter of `memoryBound` bytes (0:
/// unknown, then only kLargestTableBytes bounds it).
bool TableFits(std::size_t count, std::uint32_t largestDistance, std::int64_t memoryBound);

/// All distances of `sequences` (largestPossible() at most
/// kLargestTableDistance), the pairs in square tiles shared out among the
/// team.
DistanceTable ComputeDistanceTable(const EncodedSequences& sequences, WorkerTeam& team,
                                   Progress& progress);

}  // namespace vek::network
