#include "network/spanning/rank_plan.h"

namespace vek::network {

namespace {

/// Rounds filled at least this well need no more blocks.
constexpr double kGoodFill = 0.85;

std::size_t JobsOf(std::size_t blocks) { return blocks * blocks / 2; }

/// The even number of blocks for `ranks` processes: the first from the
/// least with a job for every process whose rounds are filled well, else
/// the best filled up to twice that least.
std::size_t ChooseBlocks(std::size_t ranks) {
  std::size_t least = 2;
  while (JobsOf(least) < ranks) least += 2;
  std::size_t best = least;
  double bestFill = 0.0;
  for (std::size_t blocks = least; blocks <= 2 * least; blocks += 2) {
    const std::size_t jobs = JobsOf(blocks);
    const std::size_t rounds = (jobs + ranks - 1) / ranks;
    const double fill = static_cast<double>(jobs) / static_cast<double>(rounds * ranks);
    if (fill >= kGoodFill) return blocks;
    if (fill > bestFill) {
      best = blocks;
      bestFill = fill;
    }
  }
  return best;
}

}  // namespace

RankPlan::RankPlan(std::size_t count, int ranks) : ranks_(static_cast<std::size_t>(ranks)) {
  if (ranks_ <= 1) {
    ranks_ = 1;
    start_ = {0, count};
    jobs_ = {RankJob{0, 0, false}};
    return;
  }
  const std::size_t cut = ChooseBlocks(ranks_);
  start_.resize(cut + 1);
  for (std::size_t b = 0; b <= cut; ++b) start_[b] = b * count / cut;
  for (std::uint32_t i = 0; i < cut; ++i) {
    for (std::uint32_t j = i + 1; j < cut; ++j) jobs_.push_back(RankJob{i, j, true});
  }
  for (std::uint32_t i = 0; i < cut; i += 2) jobs_.push_back(RankJob{i, i + 1, false});
  rounds_ = (jobs_.size() + ranks_ - 1) / ranks_;
}

std::optional<RankJob> RankPlan::Job(std::size_t round, int rank) const {
  const std::size_t at = round * ranks_ + static_cast<std::size_t>(rank);
  if (at >= jobs_.size()) return std::nullopt;
  return jobs_[at];
}

}  // namespace vek::network
