#pragma once
// Everything `vek stats` reports, over all samples and each group: the
// diversity figures, the neutrality tests with their p-values, the mismatch
// distribution and its expansion fit, and, with groups, the AMOVA and the
// pairwise PhiST.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/located_error.h"
#include "groups/diversity.h"
#include "groups/sample_groups.h"
#include "network/distances/encoded_sequences.h"
#include "network/input/sequence_set.h"
#include "statistics/amova.h"
#include "statistics/coalescent.h"
#include "statistics/mismatch.h"
#include "statistics/neutrality.h"
#include "statistics/neutrality_simulation.h"

namespace vek::statistics {

/// The most samples a set may have for its simulations, bootstrap and Fs
/// (each replicate draws a genealogy of every sample), and the most the
/// AMOVA permutes (one entry each): beyond them those figures have no
/// value, with a note.
inline constexpr std::uint64_t kMostSimulatedSamples = 200000;
inline constexpr std::uint64_t kMostPermutedSamples = 20000000;

/// Where the simulations take theta from: the mean pairwise differences
/// (theta_pi = k) or the segregating sites (theta_W = S / a1).
enum class ThetaSource { kPi, kSegregating };

struct StatisticsSettings {
  Replication simulations;            ///< the coalescent and bootstrap replicates, the seed
  std::uint64_t permutations = 1000;  ///< for the AMOVA
  ThetaSource theta = ThetaSource::kPi;
  int threads = 0;  ///< 0: every core
};

struct SetStatistics {
  std::string name;  ///< "all" or the group's
  groups::DiversityFigures diversity;
  std::optional<TajimaPValues> tajimaPValues;
  NeutralityFigures neutrality;
  std::optional<double> theta;  ///< the simulations' theta
  NeutralityPValues simulated;
  MismatchFigures mismatch;
};

struct Statistics {
  network::MissingRule rule = network::MissingRule::kReference;
  ThetaSource theta = ThetaSource::kPi;
  Replication simulations;
  std::uint64_t permutations = 0;
  SetStatistics all;
  std::vector<SetStatistics> groups;
  /// The populations of the AMOVA: the groups but `unassigned`.
  std::vector<std::string> populations;
  std::size_t amovaSites = 0;  ///< the columns at which two samples differ
  std::optional<Amova> amova;
  std::vector<PairwisePhi> pairwise;
  /// With regions: their names and the three-level AMOVA.
  std::vector<std::string> regions;
  std::optional<Amova> regionAmova;
  /// Under --missing complete, the columns left out before any figure.
  std::size_t incompleteColumns = 0;
  /// What the user should know, each a whole line.
  std::vector<std::string> notes;
};

/// Thrown when a population's samples fall in two regions: a fault of the
/// table that gives the regions, which the caller names (InFile).
class RegionError : public LocatedError {
 public:
  explicit RegionError(const std::string& message) : LocatedError(Location{}, message) {}
};

/// The figures of `sequences` under `rule`; `regions`, when given, groups
/// the same members into regions for the three-level AMOVA. Throws
/// RegionError.
Statistics ComputeStatistics(const network::SequenceSet& sequences, network::MissingRule rule,
                             const groups::Grouping& grouping,
                             const std::optional<groups::Grouping>& regions,
                             const StatisticsSettings& settings);

}  // namespace vek::statistics
