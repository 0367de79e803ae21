#include "network/spanning/rank_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::network {
namespace {

/// Every pair of sequences falls in exactly one job; a job holds at most two
/// blocks; each round has a job for every process but in the last; and the
/// jobs are of about one size.
TEST(RankPlanTest, EveryPairOnceInJobsOfTwoBlocks) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{50}, std::size_t{203}}) {
    for (const int ranks : {1, 2, 3, 4, 5, 7, 8, 16, 33}) {
      SCOPED_TRACE(std::to_string(count) + " sequences, " + std::to_string(ranks) + " processes");
      const RankPlan plan(count, ranks);
      ASSERT_EQ(plan.BlockStart(0), 0U);
      ASSERT_EQ(plan.BlockStart(plan.blocks()), count);
      if (ranks > 1) {
        EXPECT_EQ(plan.blocks() % 2, 0U);
      }
      std::vector<int> covered(count * count, 0);
      std::vector<std::size_t> block(count);
      for (std::size_t b = 0; b < plan.blocks(); ++b) {
        ASSERT_LE(plan.BlockStart(b), plan.BlockStart(b + 1));
        for (std::size_t r = plan.BlockStart(b); r < plan.BlockStart(b + 1); ++r) block[r] = b;
      }
      std::size_t jobs = 0;
      for (std::size_t round = 0; round < plan.rounds(); ++round) {
        for (int rank = 0; rank < ranks; ++rank) {
          const std::optional<RankJob> job = plan.Job(round, rank);
          if (!job) {
            EXPECT_EQ(round + 1, plan.rounds()) << "an idle process before the last round";
            continue;
          }
          ++jobs;
          ASSERT_LE(job->first, job->second);
          ASSERT_LT(job->second, plan.blocks());
          for (std::size_t a = 0; a < count; ++a) {
            for (std::size_t b = a + 1; b < count; ++b) {
              const bool inJob = job->between ? block[a] == job->first && block[b] == job->second
                                              : block[a] == block[b] && (block[a] == job->first ||
                                                                         block[a] == job->second);
              covered[a * count + b] += inJob ? 1 : 0;
            }
          }
        }
      }
      for (std::size_t a = 0; a < count; ++a) {
        for (std::size_t b = a + 1; b < count; ++b) {
          ASSERT_EQ(covered[a * count + b], 1) << "pair " << a << "-" << b;
        }
      }
      // Rounds filled well: at most one process in seven idle over the job.
      EXPECT_GE(7 * jobs, 6 * plan.rounds() * static_cast<std::size_t>(ranks));
    }
  }
}

TEST(RankPlanTest, BlocksShrinkAsProcessesGrow) {
  // Two blocks of a process: half the rows for 2 to 8 processes, a quarter
  // for 32, an eighth for 128.
  EXPECT_EQ(RankPlan(1000, 2).blocks(), 2U);
  EXPECT_EQ(RankPlan(1000, 8).blocks(), 4U);
  EXPECT_EQ(RankPlan(1000, 32).blocks(), 8U);
  EXPECT_EQ(RankPlan(1000, 128).blocks(), 16U);
  EXPECT_EQ(RankPlan(1000, 1).rounds(), 1U);
}

}  // namespace
}  // namespace vek::network
