#pragma once
// P-values of the neutrality tests from coalescent simulations under the
// standard neutral model: samples of the observed size with the observed
// theta, each test's p-value the share of replicates (among those where it
// has a value) at most as large as the observed value: the lower tail, the
// side that population growth pushes D, Fs and R2 to.

#include <cstdint>
#include <optional>

#include "network/execution/worker_team.h"
#include "statistics/coalescent.h"

namespace vek::statistics {

/// The seed used when none is given.
inline constexpr std::uint64_t kDefaultSeed = 20260101;

struct Replication {
  std::uint64_t replicates = 1000;
  std::uint64_t seed = kDefaultSeed;
};

/// The seed of one purpose (a test, a group) under the run's seed.
std::uint64_t SeedFor(std::uint64_t seed, std::uint64_t purpose);

/// A p-value and the replicates it was counted over.
struct SimulatedPValue {
  std::optional<double> value;
  std::uint64_t replicates = 0;
};

struct NeutralityPValues {
  SimulatedPValue tajimaD, fuFs, r2;
};

/// Simulates `replication.replicates` samples of n under theta on `team`:
/// replicate r draws from RandomStream(seed, r), whatever the threads.
NeutralityPValues SimulateNeutrality(std::uint64_t n, double theta,
                                     const NeutralityFigures& observed,
                                     const Replication& replication, network::WorkerTeam& team);

/// The share of `values` at most `observed` (`atMost`) or at least it,
/// counting ties within a relative 1e-9.
std::optional<double> TailShare(const std::vector<double>& values, double observed, bool atMost);

}  // namespace vek::statistics
