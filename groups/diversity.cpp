#include "groups/diversity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "sequences/reference_rule.h"

namespace vek::groups {

namespace {

/// The pairs of samples, of two rows that each show a character somewhere,
/// that share no compared site. Rows are taken by the sites they show a
/// character at (alike ones together), and each two such sets compared a
/// word at a time: quadratic in the distinct sets, which only rows that
/// share no common site make many.
template <typename RowOf>
double PairsWithoutACommonSite(const RowOf& rowOf, const std::vector<RowWeight>& weights) {
  std::unordered_map<std::string, double> weightOf;
  for (const RowWeight& sample : weights) {
    if (sample.weight == 0) continue;
    const std::string& row = rowOf(sample.row);
    std::string mask((row.size() + 7) / 8, '\0');
    bool any = false;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (row[c] == kNotCompared) continue;
      mask[c / 8] = static_cast<char>(mask[c / 8] | (1 << (c % 8)));
      any = true;
    }
    if (any) weightOf[mask] += static_cast<double>(sample.weight);
  }
  std::vector<std::pair<std::vector<std::uint64_t>, double>> sets;
  for (const auto& [mask, weight] : weightOf) {
    std::vector<std::uint64_t> words((mask.size() + 7) / 8, 0);
    for (std::size_t b = 0; b < mask.size(); ++b)
      words[b / 8] |= std::uint64_t{static_cast<unsigned char>(mask[b])} << (8 * (b % 8));
    sets.emplace_back(std::move(words), weight);
  }
  std::sort(sets.begin(), sets.end());  // a fixed order for the sum
  double disjoint = 0;
  for (std::size_t a = 0; a < sets.size(); ++a) {
    for (std::size_t b = a + 1; b < sets.size(); ++b) {
      bool common = false;
      for (std::size_t w = 0; w < sets[a].first.size() && !common; ++w)
        common = (sets[a].first[w] & sets[b].first[w]) != 0;
      if (!common) disjoint += sets[a].second * sets[b].second;
    }
  }
  return disjoint;
}

}  // namespace

TajimaTerms TajimaTermsFor(std::uint64_t n) {
  TajimaTerms t;
  if (n < 2) return t;
  for (std::uint64_t i = 1; i < n; ++i) {
    const auto x = static_cast<double>(i);
    t.a1 += 1.0 / x;
    t.a2 += 1.0 / (x * x);
  }
  const auto m = static_cast<double>(n);
  t.b1 = (m + 1.0) / (3.0 * (m - 1.0));
  t.b2 = 2.0 * (m * m + m + 3.0) / (9.0 * m * (m - 1.0));
  t.c1 = t.b1 - 1.0 / t.a1;
  t.c2 = t.b2 - (m + 2.0) / (t.a1 * m) + t.a2 / (t.a1 * t.a1);
  t.e1 = t.c1 / t.a1;
  t.e2 = t.c2 / (t.a1 * t.a1 + t.a2);
  return t;
}

namespace {

/// DiversityOf over `sites` sites, with rowOf(r) giving row r as compared
/// (a reference that holds until the next call).
template <typename RowOf>
DiversityFigures FiguresOf(std::size_t sites, const RowOf& rowOf, const HaplotypeTable& haplotypes,
                           const std::vector<RowWeight>& weights) {
  DiversityFigures figures;
  figures.sites = sites;
  // Per character as it first occurs and per site, the samples that show it
  // there (one pass over the samples' rows): counts[x * sites + c].
  std::array<int, 256> characterOf{};
  characterOf.fill(-1);
  std::size_t characters = 0;
  std::vector<double> counts;
  std::vector<std::uint64_t> perHaplotype(haplotypes.haplotypes.size(), 0);
  // Samples of rows that show no character anywhere: they form no pair.
  double blank = 0;
  for (const RowWeight& sample : weights) {
    if (sample.weight == 0) continue;
    figures.sequences += sample.weight;
    perHaplotype.at(haplotypes.haplotypeOf.at(sample.row)) += sample.weight;
    const std::string& row = rowOf(sample.row);
    const auto w = static_cast<double>(sample.weight);
    bool any = false;
    for (std::size_t c = 0; c < sites; ++c) {
      if (row[c] == kNotCompared) continue;
      any = true;
      int& number = characterOf[static_cast<unsigned char>(row[c])];
      if (number < 0) {
        number = static_cast<int>(characters++);
        counts.resize(characters * sites, 0.0);
      }
      counts[static_cast<std::size_t>(number) * sites + c] += w;
    }
    if (!any) blank += w;
  }
  // Per site, the pairs of samples compared there and the pairs that
  // differ: both sums over pairs decompose by site.
  double differences = 0;
  double comparedSites = 0;
  bool everyoneAtSomeSite = false;
  const double seen = static_cast<double>(figures.sequences) - blank;
  for (std::size_t c = 0; c < sites; ++c) {
    double total = 0;
    double squares = 0;
    std::size_t shown = 0;
    for (std::size_t x = 0; x < characters; ++x) {
      const double here = counts[x * sites + c];
      total += here;
      squares += here * here;
      shown += here > 0 ? 1 : 0;
    }
    if (shown > 1) ++figures.segregatingSites;
    differences += (total * total - squares) / 2.0;
    comparedSites += total * (total - 1.0) / 2.0;
    if (total == seen) everyoneAtSomeSite = true;
  }
  figures.haplotypes = static_cast<std::size_t>(std::count_if(
      perHaplotype.begin(), perHaplotype.end(), [](std::uint64_t x) { return x > 0; }));
  const std::uint64_t n = figures.sequences;
  if (n < 2) return figures;

  const auto samples = static_cast<double>(n);
  double sumP2 = 0;
  double sumP3 = 0;
  for (const std::uint64_t count : perHaplotype) {
    const double p = static_cast<double>(count) / samples;
    sumP2 += p * p;
    sumP3 += p * p * p;
  }
  figures.haplotypeDiversity = samples / (samples - 1.0) * (1.0 - sumP2);
  figures.haplotypeDiversityVariance =
      2.0 / (samples * (samples - 1.0)) *
      (2.0 * (samples - 2.0) * (sumP3 - sumP2 * sumP2) + sumP2 - sumP2 * sumP2);

  // The pairs of samples with a site compared: a pair without one has no
  // distance and takes no part. When some site is compared in every sample
  // that shows a character at all, that is every pair of those; otherwise
  // (only under the pairwise rule, with rows that share no site) the pairs
  // of distinct rows without a common site are found and left out.
  double pairs = seen * (seen - 1.0) / 2.0;
  if (!everyoneAtSomeSite && seen > 1) pairs -= PairsWithoutACommonSite(rowOf, weights);
  const TajimaTerms t = TajimaTermsFor(n);
  figures.tajima = t;
  if (pairs <= 0) return figures;
  const double k = differences / pairs;
  figures.meanDifferences = k;
  figures.meanDifferencesVariance = t.b1 * k + t.b2 * k * k;
  figures.meanComparedSites = comparedSites / pairs;
  if (comparedSites > 0) {
    const double lbar = comparedSites / pairs;
    figures.nucleotideDiversity = differences / comparedSites;
    figures.nucleotideDiversityVariance = (t.b1 * k + t.b2 * k * k) / (lbar * lbar);
  }
  const auto s = static_cast<double>(figures.segregatingSites);
  const double denominator = t.e1 * s + t.e2 * s * (s - 1.0);
  if (n >= 4 && figures.segregatingSites > 0 && denominator > 0) {
    figures.tajimaD = (k - s / t.a1) / std::sqrt(denominator);
  }
  return figures;
}

}  // namespace

DiversityFigures DiversityOf(const std::vector<std::string>& comparedRows,
                             const HaplotypeTable& haplotypes,
                             const std::vector<RowWeight>& weights) {
  return FiguresOf(
      comparedRows.empty() ? 0 : comparedRows[0].size(),
      [&](std::size_t row) -> const std::string& { return comparedRows.at(row); }, haplotypes,
      weights);
}

Diversity ComputeDiversity(const network::SequenceSet& sequences, network::MissingRule rule,
                           const Grouping& grouping) {
  Diversity diversity;
  diversity.rule = rule;
  const HaplotypeTable haplotypes = FindHaplotypes(sequences, rule, grouping);
  diversity.haplotypeNote = MultipleFitNote(haplotypes);
  // Each row as compared, made when it is read: no copy of the rows is held.
  const std::size_t columns = ComparedColumns(sequences.rows);
  std::string scratch;
  const auto compared = [&](std::size_t row) -> const std::string& {
    scratch = ComparedRow(sequences, row, rule, columns);
    return scratch;
  };
  // Each group's samples, by the groups each member is in.
  std::vector<RowWeight> all;
  std::vector<std::vector<RowWeight>> perGroup(grouping.groups.size());
  std::size_t member = 0;
  for (std::size_t r = 0; r < sequences.rows.size(); ++r) {
    for (std::size_t k = 0; k < sequences.names.at(r).size(); ++k, ++member) {
      all.push_back({r, Samples(grouping, member)});
      if (grouping.groups.empty()) continue;
      for (const GroupCount& entry : grouping.memberCounts.at(member)) {
        perGroup.at(entry.group).push_back({r, entry.count});
      }
    }
  }
  diversity.all = FiguresOf(columns, compared, haplotypes, all);
  for (std::size_t g = 0; g < grouping.groups.size(); ++g) {
    diversity.groups.push_back(
        {grouping.groups[g], FiguresOf(columns, compared, haplotypes, perGroup[g])});
  }
  return diversity;
}

}  // namespace vek::groups
