#pragma once
// The analysis of molecular variance (Excoffier, Smouse and Quattro 1992)
// with the number of differences between two samples as their squared
// distance.
//
// Sums of squares: SSD(set) = sum over the pairs of the set's samples of
// their differences, over its size. With N samples in P populations (n_p
// each) and, for three levels, G groups of populations (n_g samples each):
//   two levels:   SSD_among = SSD(all) - sum_p SSD(p),  SSD_within = sum_p SSD(p),
//                 n = (N - sum n_p^2 / N) / (P - 1),
//                 sigma_w = SSD_within/(N-P),  sigma_a = (SSD_among/(P-1) - sigma_w) / n,
//                 PhiST = sigma_a / (sigma_a + sigma_w);
//   three levels: SSD_AG = SSD(all) - sum_g SSD(g), SSD_AP/WG = sum_g SSD(g) - sum_p SSD(p),
//                 SSD_WP = sum_p SSD(p);
//                 n   = (N - sum_g sum_{p in g} n_p^2/n_g) / (P - G),
//                 n'  = (sum_g sum_{p in g} n_p^2/n_g - sum_p n_p^2/N) / (G - 1),
//                 n'' = (N - sum_g n_g^2/N) / (G - 1);
//                 sigma_c = SSD_WP/(N-P), sigma_b = (SSD_AP/WG/(P-G) - sigma_c)/n,
//                 sigma_a = (SSD_AG/(G-1) - sigma_c - n' sigma_b)/n'';
//                 PhiCT = sigma_a/total, PhiSC = sigma_b/(sigma_b+sigma_c),
//                 PhiST = (sigma_a+sigma_b)/total.
// P-values by permutation, each the share (1 + at least as large) /
// (1 + permutations): PhiST permutes the samples among all populations,
// PhiSC among the populations of each group, PhiCT whole populations among
// the groups.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/execution/worker_team.h"
#include "statistics/neutrality_simulation.h"
#include "statistics/site_categories.h"

namespace vek::statistics {

/// The samples: each one's row of `categories` and population; for three
/// levels the group of each population (empty for two levels).
struct AmovaSamples {
  const SiteCategories* categories = nullptr;
  std::vector<std::uint32_t> rowOf;
  std::vector<std::uint32_t> populationOf;
  std::size_t populations = 0;
  std::vector<std::uint32_t> groupOfPopulation;
  std::size_t groups = 0;
};

/// A line of the table: its degrees of freedom, sum of squares, variance
/// component and that component's share of the total, in percent.
struct AmovaSource {
  std::string source;
  double df = 0;
  double ssd = 0;
  double component = 0;
  double percent = 0;
};

struct PermutedPhi {
  double value = 0;
  std::optional<double> p;
};

struct Amova {
  std::vector<AmovaSource> sources;  ///< the table, with "total" last
  PermutedPhi phiST;
  std::optional<PermutedPhi> phiSC, phiCT;  ///< three levels
  std::uint64_t permutations = 0;
};

/// None with fewer than two populations (groups), or no more samples than
/// populations. `permutations.replicates` permutations, the r-th drawn
/// from RandomStream(seed, r).
std::optional<Amova> ComputeAmova(const AmovaSamples& samples, const Replication& permutations,
                                  network::WorkerTeam& team);

/// PhiST between each two populations (two levels over their samples).
struct PairwisePhi {
  std::size_t a = 0, b = 0;
  std::optional<PermutedPhi> phiST;
};
std::vector<PairwisePhi> ComputePairwisePhi(const AmovaSamples& samples,
                                            const Replication& permutations,
                                            network::WorkerTeam& team);

}  // namespace vek::statistics
