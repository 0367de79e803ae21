#pragma once
// The mismatch distribution (Rogers and Harpending 1992): how many pairs of
// samples differ at each number of sites, and its fit to a sudden
// expansion.
//
// - Expected under an expansion tau units ago from theta0 to theta1
//   (Rogers and Harpending 1992, eq. 4):
//     F_i = F_i(theta1) + sum_{j=0..i} e^-tau tau^(i-j)/(i-j)! [F_j(theta0) - F_j(theta1)],
//     F_i(theta) = theta^i / (theta+1)^(i+1)  (0 for an infinite theta).
// - The fit: the (tau, theta0, theta1) that minimise the sum of squared
//   deviations SSD = sum_i (f_i - F_i)^2 between the observed frequencies f
//   and F over the classes 0 .. the largest observed, by Nelder-Mead from
//   Rogers' (1995) moment estimates (theta0 = sqrt(v - m), tau = m - theta0)
//   (least squares as Schneider and Excoffier 1999), with tau >= 0,
//   0 <= theta0 <= theta1 <= kLargestTheta.
// - Harpending's (1994) raggedness r = sum_{i=1..d+1} (f_i - f_{i-1})^2,
//   d the largest observed class and f_{d+1} = 0.
// - P-values by parametric bootstrap (Schneider and Excoffier 1999): samples
//   of the same size simulated under the fitted expansion, each fitted
//   again; the p-value of SSD (of r) is the share of replicates whose SSD
//   (r) is at least the observed one.

#include <cstdint>
#include <optional>
#include <vector>

#include "network/execution/worker_team.h"
#include "statistics/coalescent.h"
#include "statistics/neutrality_simulation.h"

namespace vek::statistics {

inline constexpr double kLargestTheta = 1e5;

/// F_0 .. F_classes-1 under `d` (theta1 may be infinite).
std::vector<double> ExpectedMismatch(const Demography& d, std::size_t classes);

/// Counts as frequencies; empty when there is no pair.
std::vector<double> Frequencies(const std::vector<double>& counts);

double Raggedness(const std::vector<double>& frequencies);

struct ExpansionFit {
  Demography expansion;
  double ssd = 0;
};
/// The least-squares fit to `frequencies` (at least one class).
ExpansionFit FitExpansion(const std::vector<double>& frequencies);

struct MismatchFigures {
  std::vector<double> observed;  ///< pairs at 0, 1, ... differences
  std::uint64_t pairs = 0;
  std::optional<double> mean, variance;
  std::optional<ExpansionFit> fit;   ///< with at least one pair
  std::optional<double> raggedness;  ///< with at least one pair
  SimulatedPValue ssdPValue, raggednessPValue;
};

/// The figures of the observed counts of n samples; the bootstrap runs with
/// `replication.replicates` replicates (none for 0 or n < 2).
MismatchFigures AnalyseMismatch(const std::vector<double>& counts, std::uint64_t n,
                                const Replication& replication, network::WorkerTeam& team);

}  // namespace vek::statistics
