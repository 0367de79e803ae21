#pragma once
// The standard diversity figures of a sample of sequences, overall and per
// group, under the distance rule in force.
//
// Every member of a sequence set is a sample (or, with group counts, as
// many samples as its counts add up to); figures are over samples, so a row
// that stands for 3 samples weighs 3.
//
// - Segregating sites S: columns at which two samples show different
//   characters as the rule compares them. Under the pairwise rule only the
//   samples with a base at the column take part: a column counts when its
//   bases differ, whatever the others hold there.
// - Haplotype (gene) diversity, Nei (1987) eq. 8.4 and 8.12:
//     H = n/(n-1) (1 - sum p^2),
//     V(H) = 2/(n(n-1)) {2(n-2)[sum p^3 - (sum p^2)^2] + sum p^2 - (sum p^2)^2}.
// - Mean pairwise differences k (nucleotide diversity per sequence): the
//   differences between two samples, as the network counts them, averaged
//   over the n(n-1)/2 pairs of samples. Per site, pi = sum d / sum L over the
//   pairs, L a pair's compared columns (every column under the reference
//   rule, so pi = k / L; under the pairwise rule those where both have a
//   base), and Lbar = sum L / pairs. Under the pairwise rule a pair without
//   a column where both have a base (L = 0) has no distance: k and Lbar
//   average over the other pairs only (pi is unchanged), and without any
//   such pair k, its variance and D have no value.
// - Their variance, sampling and stochastic, Nei (1987) eq. 10.7 (Tajima
//   1983): V(k) = b1 k + b2 k^2 and V(pi) = V(k) / Lbar^2
//   = b1 pi / Lbar + b2 pi^2.
// - Tajima's D (1989): D = (k - S/a1) / sqrt(e1 S + e2 S (S-1)), with
//   a1 = sum 1/i, a2 = sum 1/i^2 (i = 1 .. n-1), b1 = (n+1)/(3(n-1)),
//   b2 = 2(n^2+n+3)/(9n(n-1)), c1 = b1 - 1/a1, c2 = b2 - (n+2)/(a1 n) +
//   a2/a1^2, e1 = c1/a1, e2 = c2/(a1^2+a2). D has no value when S is 0 or
//   n < 4 (the denominator is 0).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "groups/haplotypes.h"
#include "groups/sample_groups.h"
#include "network/distances/encoded_sequences.h"
#include "network/input/sequence_set.h"

namespace vek::groups {

/// Tajima's constants for a sample of n; defined for n >= 2.
struct TajimaTerms {
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0, c1 = 0, c2 = 0, e1 = 0, e2 = 0;
};
TajimaTerms TajimaTermsFor(std::uint64_t n);

struct DiversityFigures {
  std::uint64_t sequences = 0;       ///< n: samples
  std::size_t haplotypes = 0;        ///< haplotypes with at least one sample
  std::size_t sites = 0;             ///< columns compared
  std::size_t segregatingSites = 0;  ///< S
  /// The rest need n >= 2 (nullopt otherwise).
  std::optional<double> haplotypeDiversity;           ///< H
  std::optional<double> haplotypeDiversityVariance;   ///< V(H)
  std::optional<double> meanDifferences;              ///< k
  std::optional<double> meanDifferencesVariance;      ///< V(k)
  std::optional<double> meanComparedSites;            ///< Lbar
  std::optional<double> nucleotideDiversity;          ///< pi, per site
  std::optional<double> nucleotideDiversityVariance;  ///< V(pi)
  std::optional<TajimaTerms> tajima;                  ///< n >= 2
  std::optional<double> tajimaD;                      ///< n >= 4 and S > 0
};

struct GroupDiversity {
  std::string group;
  DiversityFigures figures;
};

struct Diversity {
  network::MissingRule rule = network::MissingRule::kReference;
  /// Under kComplete, the columns left out before the figures (set by the
  /// caller, which cut them).
  std::size_t incompleteColumns = 0;
  /// MultipleFitNote of the haplotypes; empty when there is nothing to say.
  std::string haplotypeNote;
  DiversityFigures all;
  std::vector<GroupDiversity> groups;  ///< one per group of the grouping, in its order
};

/// Samples of one row.
struct RowWeight {
  std::size_t row = 0;
  std::uint64_t weight = 0;
};

/// The figures of the samples `weights` gives (a row may come more than
/// once; rows not there take no part), over `compared` (ComparedRows under
/// the rule in force) and the haplotypes FindHaplotypes finds under it.
DiversityFigures DiversityOf(const std::vector<std::string>& compared,
                             const HaplotypeTable& haplotypes,
                             const std::vector<RowWeight>& weights);

/// The figures of every sample and of each group's samples.
Diversity ComputeDiversity(const network::SequenceSet& sequences, network::MissingRule rule,
                           const Grouping& grouping);

}  // namespace vek::groups
