#pragma once
// vek network across processes started by an MPI launcher (mpirun, or srun
// under Slurm): process 0 sends each process the rows of its share of the
// tiles of pairs (network/spanning/link_tiles.h); the links each keeps meet
// at process 0 along a binomial tree, merged and filtered at each step.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network/spanning/link_exchange.h"

namespace vek::cluster {

/// Whether an MPI launcher started this process (its environment says so).
bool LaunchedByMpi();

/// MPI from its start to its end, and the exchange over every process of
/// the job.
class MpiExchange final : public network::LinkExchange {
 public:
  MpiExchange(int& argc, char**& argv);
  MpiExchange(const MpiExchange&) = delete;
  MpiExchange& operator=(const MpiExchange&) = delete;
  /// Ends MPI as Finish(0) would, unless Finish was called.
  ~MpiExchange() override;

  int rank() const override { return rank_; }
  int ranks() const override { return ranks_; }
  std::vector<network::CandidateLink> Gather(
      std::vector<network::CandidateLink> mine, const std::string& failure,
      const std::function<void(std::vector<network::CandidateLink>& into,
                               std::vector<network::CandidateLink>& from)>& merge) override;
  void Broadcast(void* data, std::size_t bytes) override;

  /// Ends MPI: with `status` 0 as every process does, otherwise by ending
  /// the whole job with that status.
  void Finish(int status);

 private:
  int rank_ = 0;
  int ranks_ = 1;
  bool finished_ = false;
};

}  // namespace vek::cluster
