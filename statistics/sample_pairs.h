#pragma once
// What the mismatch distribution and R2 read off the samples of several
// sets (all samples, each group) at once: the number of pairs of each set's
// samples at each number of differences, under the distance rule of the
// compared rows (a pair without a column where both have a base has no
// distance and takes no part), and each sample's singletons (the columns
// where its character occurs in no other sample of its set with a base
// there, at a column with at least two characters).

#include <cstdint>
#include <string>
#include <vector>

#include "groups/diversity.h"
#include "network/execution/worker_team.h"
#include "statistics/neutrality.h"

namespace vek::statistics {

struct SetPairs {
  std::vector<double> mismatch;  ///< pairs at 0, 1, ... differences
  std::vector<SingletonCount> singletons;
};

/// One entry per set of `sets`, over `compared` (groups::ComparedRows under
/// `rule`).
std::vector<SetPairs> CountSetPairs(const std::vector<std::string>& compared,
                                    const std::vector<std::vector<groups::RowWeight>>& sets,
                                    network::MissingRule rule, network::WorkerTeam& team);

}  // namespace vek::statistics
