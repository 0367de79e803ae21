#include "groups/haplotypes.h"

#include <algorithm>
#include <unordered_map>

#include "base/text.h"
#include "groups/pairwise_placement.h"
#include "sequences/reference_rule.h"

namespace vek::groups {

namespace {

constexpr std::size_t kListedFits = 10;

bool HoldsABase(const std::string& compared) {
  return compared.find_first_not_of(kNotCompared) != std::string::npos;
}

/// Each group once, ascending.
void MergeGroupCounts(GroupCounts& counts) {
  std::sort(counts.begin(), counts.end(),
            [](const GroupCount& a, const GroupCount& b) { return a.group < b.group; });
  GroupCounts merged;
  for (const GroupCount& entry : counts) {
    if (!merged.empty() && merged.back().group == entry.group) {
      merged.back().count += entry.count;
    } else {
      merged.push_back(entry);
    }
  }
  counts = std::move(merged);
}

}  // namespace

std::string ComparedRow(const network::SequenceSet& sequences, std::size_t row,
                        network::MissingRule rule, std::size_t columns) {
  if (rule != network::MissingRule::kPairwise)
    return RowUnderReferenceRule(sequences.rows, row, columns);
  const std::string& own = sequences.rows.at(row);
  std::string out(columns, kNotCompared);
  for (std::size_t c = 0; c < columns; ++c) {
    const char upper = UpperCase(own[c]);
    if (network::IsDeterminedBase(upper)) out[c] = upper == 'U' ? 'T' : upper;
  }
  return out;
}

std::string ComparedRow(const network::SequenceSet& sequences, std::size_t row,
                        network::MissingRule rule) {
  return ComparedRow(sequences, row, rule, ComparedColumns(sequences.rows));
}

std::vector<std::string> ComparedRows(const network::SequenceSet& sequences,
                                      network::MissingRule rule) {
  const std::size_t columns = ComparedColumns(sequences.rows);
  std::vector<std::string> rows;
  rows.reserve(sequences.rows.size());
  for (std::size_t r = 0; r < sequences.rows.size(); ++r)
    rows.push_back(ComparedRow(sequences, r, rule, columns));
  return rows;
}

HaplotypeTable FindHaplotypes(const network::SequenceSet& sequences, network::MissingRule rule,
                              const Grouping& grouping) {
  const std::size_t n = sequences.rows.size();
  const std::size_t columns = ComparedColumns(sequences.rows);
  const bool pairwise = rule == network::MissingRule::kPairwise;
  // The rows' samples, member by member.
  std::vector<std::uint64_t> rowSamples(n, 0);
  for (std::size_t r = 0, member = 0; r < n; ++r) {
    for (std::size_t k = 0; k < sequences.names.at(r).size(); ++k, ++member)
      rowSamples[r] += Samples(grouping, member);
  }
  // Rows alike as compared, each compared row hashed once; under the
  // pairwise rule a row without a base is alike with none. Only the
  // placement under the pairwise rule reads the classes' rows: otherwise a
  // class keeps no copy of its row, and a row is compared with the first
  // row of each class of its hash.
  std::unordered_map<std::size_t, std::vector<std::size_t>> classesOfHash;
  std::vector<std::size_t> rowClass(n);
  std::vector<std::string> classRow;
  std::vector<std::uint64_t> classSamples;
  std::vector<std::size_t> classFirst;
  std::vector<std::size_t> classRows;
  std::string other;
  for (std::size_t r = 0; r < n; ++r) {
    std::string compared = ComparedRow(sequences, r, rule, columns);
    std::size_t k = classSamples.size();
    if (!pairwise || HoldsABase(compared)) {
      std::vector<std::size_t>& candidates = classesOfHash[std::hash<std::string>{}(compared)];
      for (const std::size_t candidate : candidates) {
        if (!pairwise) other = ComparedRow(sequences, classFirst[candidate], rule, columns);
        if ((pairwise ? classRow[candidate] : other) == compared) {
          k = candidate;
          break;
        }
      }
      if (k == classSamples.size()) candidates.push_back(k);
    }
    if (k == classSamples.size()) {
      if (pairwise) classRow.push_back(std::move(compared));
      classSamples.push_back(0);
      classFirst.push_back(r);
      classRows.push_back(0);
    }
    rowClass[r] = k;
    classSamples[k] += rowSamples[r];
    ++classRows[k];
  }
  classesOfHash.clear();
  // A haplotype per class, or by placement under the pairwise rule.
  std::vector<std::size_t> haplotypeOfClass(classSamples.size());
  std::vector<std::size_t> seedRow;
  std::vector<PairwiseFit> fits;
  if (pairwise) {
    PairwisePlacement placement = PlaceUnderPairwiseRule(classRow, classSamples, kNotCompared);
    haplotypeOfClass = std::move(placement.haplotypeOf);
    for (const std::size_t k : placement.seedOf) seedRow.push_back(classFirst[k]);
    fits = std::move(placement.multipleFits);
  } else {
    for (std::size_t k = 0; k < classSamples.size(); ++k) haplotypeOfClass[k] = k;
    seedRow = classFirst;
  }

  HaplotypeTable table;
  table.groups = grouping.groups;
  table.haplotypeOf.assign(n, 0);
  // Numbered in order of their first row.
  std::vector<std::size_t> number(seedRow.size(), SIZE_MAX);
  std::size_t member = 0;
  for (std::size_t r = 0; r < n; ++r) {
    const std::size_t h = haplotypeOfClass[rowClass[r]];
    if (number[h] == SIZE_MAX) {
      number[h] = table.haplotypes.size();
      Haplotype haplotype;
      haplotype.row = seedRow[h];
      const auto& names = sequences.names.at(haplotype.row);
      haplotype.representative = names.empty() ? std::to_string(haplotype.row + 1) : names.front();
      table.haplotypes.push_back(std::move(haplotype));
    }
    Haplotype& haplotype = table.haplotypes[number[h]];
    table.haplotypeOf[r] = number[h];
    haplotype.rows.push_back(r);
    for (const std::string& name : sequences.names.at(r)) {
      haplotype.members.push_back(name);
      haplotype.frequency += Samples(grouping, member);
      if (!grouping.groups.empty()) {
        const GroupCounts& counts = grouping.memberCounts.at(member);
        haplotype.counts.insert(haplotype.counts.end(), counts.begin(), counts.end());
      }
      ++member;
    }
  }
  for (Haplotype& haplotype : table.haplotypes) MergeGroupCounts(haplotype.counts);
  for (const PairwiseFit& fit : fits) {
    const std::size_t row = classFirst[fit.row];
    const auto& names = sequences.names.at(row);
    table.multipleFits.push_back({names.empty() ? std::to_string(row + 1) : names.front(),
                                  classRows[fit.row], number[fit.haplotype], fit.fits});
  }
  return table;
}

std::string MultipleFitNote(const HaplotypeTable& table) {
  if (table.multipleFits.empty()) return "";
  std::size_t sequences = 0;
  for (const MultipleFit& fit : table.multipleFits) sequences += fit.sequences;
  std::string listed;
  for (std::size_t i = 0; i < table.multipleFits.size() && i < kListedFits; ++i) {
    const MultipleFit& fit = table.multipleFits[i];
    listed += (i == 0 ? "" : ", ") + Quoted(EscapedName(fit.name));
    if (fit.sequences > 1) listed += " (with " + std::to_string(fit.sequences - 1) + " alike)";
    listed += " joined H" + std::to_string(fit.haplotype + 1) + " of " + std::to_string(fit.fits) +
              " that fit";
  }
  if (table.multipleFits.size() > kListedFits) {
    listed += ", and " + std::to_string(table.multipleFits.size() - kListedFits) + " more";
  }
  return "under --missing pairwise, " + std::to_string(sequences) +
         (sequences == 1 ? " sequence fits" : " sequences fit") +
         " more than one haplotype (differing from none of their members where both hold a base); "
         "each joins the one with the most samples, then the one with the first row: " +
         listed;
}

network::SequenceSet MergedHaplotypes(const network::SequenceSet& sequences,
                                      const HaplotypeTable& table) {
  network::SequenceSet out;
  out.rows.reserve(table.haplotypes.size());
  out.names.reserve(table.haplotypes.size());
  for (const Haplotype& haplotype : table.haplotypes) {
    out.rows.push_back(sequences.rows.at(haplotype.row));
    out.names.push_back(haplotype.members);
  }
  return out;
}

}  // namespace vek::groups
