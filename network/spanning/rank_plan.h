#pragma once
// How the processes of a job share the pairs of sequences so that each holds
// at most two blocks of rows at a time.
//
// The sequences are cut into an even number B of blocks of rows. A job of
// one process is the pairs between two blocks, or the pairs within each of
// two blocks: B (B - 1) / 2 jobs of the first kind and B / 2 of the second,
// each about (n / B)^2 pairs. The jobs are dealt in rounds, one to each
// process a round; B is chosen so that few processes are idle in the last
// round.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vek::network {

/// The pairs between blocks `first` and `second` (between), or those within
/// `first` and those within `second` (within one block when they are the
/// same).
struct RankJob {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  bool between = false;

  friend bool operator==(const RankJob&, const RankJob&) = default;
};

class RankPlan {
 public:
  /// The plan for `count` sequences over `ranks` processes (1 or more): for
  /// one process, one block and one job.
  RankPlan(std::size_t count, int ranks);

  std::size_t blocks() const { return start_.size() - 1; }
  /// The first row of block b (b = blocks(): the count).
  std::size_t BlockStart(std::size_t b) const { return start_[b]; }
  std::size_t BlockRows(std::size_t b) const { return start_[b + 1] - start_[b]; }
  std::size_t rounds() const { return rounds_; }
  /// Process `rank`'s job in `round`, if it has one.
  std::optional<RankJob> Job(std::size_t round, int rank) const;

 private:
  std::vector<std::size_t> start_;
  std::vector<RankJob> jobs_;
  std::size_t ranks_ = 1;
  std::size_t rounds_ = 1;
};

}  // namespace vek::network
