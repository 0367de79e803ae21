#include "network_reports/text_report.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <string>
#include <vector>

#include "network/spanning/tree_listing.h"

namespace vek::network {

namespace {

/// Names listed for a group of merged sequences, and numbers for a group of
/// identical ones.
constexpr std::size_t kMembersShown = 10;
constexpr std::size_t kGroupNumbersShown = 20;

/// The estimated supports' relative error against the known ones, as
/// bench/support_accuracy.cpp measures it (the estimates' table of bench/README.md).
constexpr const char* kMeasuredMedianError = "0 to 0.8 %";
constexpr const char* kMeasuredHighError = "0 to 3.3 %";

/// The line after a list cut short: how many rows are left out and where
/// they are all.
void WriteMore(std::size_t total, const char* what, const char* formats, std::ostream& out) {
  if (total <= kTextRows) return;
  out << "  ... " << total - kTextRows << " more " << what << " (" << total << " in all; "
      << formats << " lists them all)\n";
}

void WriteSequences(const ReportInput& input, std::ostream& out) {
  const std::size_t n = input.sequences.rows.size();
  const int width = static_cast<int>(std::to_string(n).size());
  out << "Sequences (" << n << "; sequence 1 is the reference):\n";
  const std::size_t shown = std::min(n, kTextRows);
  for (std::uint32_t k = 1; k <= shown; ++k) {
    out << "  " << std::setw(width) << k << "  " << EscapedName(DisplayName(input, k));
    const auto& names = input.sequences.names[k - 1];
    if (names.size() > 1) {
      out << "  (" << names.size() << " identical sequences:";
      for (std::size_t m = 0; m < names.size() && m < kMembersShown; ++m) {
        out << (m == 0 ? " " : ", ") << EscapedName(names[m]);
      }
      if (names.size() > kMembersShown) out << ", ...";
      out << ")";
    }
    out << '\n';
  }
  WriteMore(n, "sequences", "--format json", out);
}

void WriteIdentical(const ReportInput& input, std::ostream& out) {
  const auto& groups = input.analysis.identical;
  out << "Identical sequences, joined by links of length 0 (--collapse merges them):\n";
  for (std::size_t g = 0; g < groups.size() && g < kTextRows; ++g) {
    out << ' ';
    for (std::size_t m = 0; m < groups[g].size() && m < kGroupNumbersShown; ++m) {
      out << ' ' << groups[g][m];
    }
    if (groups[g].size() > kGroupNumbersShown) out << " ... (" << groups[g].size() << " in all)";
    out << '\n';
  }
  WriteMore(groups.size(), "groups", "--format json", out);
}

/// How precise the estimated supports are: this run's stated errors, and
/// what was measured on graphs with known supports.
void WriteSupportAccuracy(const MinimalNetwork& network, std::ostream& out) {
  std::vector<double> relative;
  for (const NetworkLink& link : network.links) {
    if (link.supportError > 0.0 && link.support > 0.0)
      relative.push_back(link.supportError / link.support);
  }
  if (relative.empty()) return;
  auto quantile = [&](double share) {
    const auto at = relative.begin() +
                    static_cast<std::ptrdiff_t>(share * static_cast<double>(relative.size() - 1));
    std::nth_element(relative.begin(), at, relative.end());
    return 100.0 * *at;
  };
  const double median = quantile(0.5);
  const double high = quantile(0.99);
  out << "Supports: " << relative.size() << " estimated by up to " << network.projections
      << " random projections, each with its standard error (tsv and json: support_error); "
         "relative standard error "
      << Significant(median, 2) << " % at the median, " << Significant(high, 2)
      << " % at the 99th percentile (measured on K_1500, the 64 x 64 grid and Q_11 to Q_14: "
         "relative error "
      << kMeasuredMedianError << " at the median, " << kMeasuredHighError
      << " at the 99th percentile)\n";
}

void WriteLinks(const ReportInput& input, std::ostream& out) {
  const MinimalNetwork& network = input.analysis.network;
  const std::size_t shown = std::min(network.links.size(), kTextRows);
  // The rows' fields first, so that every column is as wide as its widest
  // field and two blanks always part two columns.
  constexpr std::size_t kColumns = 5;
  const std::array<std::string, kColumns> heading{"a", "b", "distance", "support", "trees"};
  std::vector<std::array<std::string, kColumns>> rows;
  rows.reserve(shown);
  std::array<std::size_t, kColumns> width{};
  for (std::size_t c = 0; c < kColumns; ++c) width[c] = heading[c].size();
  for (std::size_t i = 0; i < shown; ++i) {
    const NetworkLink& link = network.links[i];
    std::array<std::string, kColumns> row{
        std::to_string(link.a), std::to_string(link.b), std::to_string(link.distance),
        link.supportError > 0.0
            ? Significant(link.support, 3) + " \u00b1 " + Significant(link.supportError, 1)
            : Significant(link.support, 6),
        network.exact ? CountForReading(*network.LinkTrees(i), input.exactCounts) : "-"};
    for (std::size_t c = 0; c < kColumns; ++c) width[c] = std::max(width[c], row[c].size());
    rows.push_back(std::move(row));
  }
  auto writeRow = [&](const std::array<std::string, kColumns>& fields) {
    for (std::size_t c = 0; c < kColumns; ++c) {
      out << "  " << std::setw(static_cast<int>(width[c])) << fields[c];
    }
  };
  out << "Links in some minimal tree (the trees that hold each, its share of them as support";
  if (network.exact) {
    out << ", both exact";
  } else if (network.projections != 0) {
    out << ", \u00b1 its standard error where estimated";
  }
  out << "):\n";
  writeRow(heading);
  out << "  names\n";
  for (std::size_t i = 0; i < shown; ++i) {
    writeRow(rows[i]);
    const NetworkLink& link = network.links[i];
    out << "  " << EscapedName(DisplayName(input, link.a)) << " -- "
        << EscapedName(DisplayName(input, link.b)) << '\n';
  }
  WriteMore(network.links.size(), "links", "--format tsv or json", out);
}

}  // namespace

void WriteTextReport(const ReportInput& input, std::ostream& out) {
  const NetworkAnalysis& analysis = input.analysis;
  const MinimalNetwork& network = analysis.network;
  std::size_t every = 0;
  for (std::size_t i = 0; i < network.links.size(); ++i) every += network.InEveryTree(i) ? 1 : 0;
  out << "Sequences: " << input.sequences.rows.size() << " (sequence 1 is the reference)\n";
  out << "Positions compared: " << analysis.columns << " (" << analysis.keptColumns
      << " where some sequences differ)\n";
  out << "Distances: ";
  if (analysis.rule == MissingRule::kPairwise) {
    out << "pairwise deletion (a position with a gap, N, ? or an ambiguity code in either "
           "sequence is left out)";
  } else if (analysis.rule == MissingRule::kComplete) {
    out << "complete deletion (" << analysis.columns << " columns left, " << input.incompleteColumns
        << " dropped for a gap, N, ? or an ambiguity code in some sequence)";
  } else {
    out << "differences per pair; a '-' or 'N' outside the reference stands for the "
           "reference's base";
  }
  out << '\n';
  out << "Minimal distance sum: " << network.minimalSum << '\n';
  out << "Minimal trees: " << TreeCountForReading(network, input.exactCounts);
  if (!network.exact) {
    out << " (approximate: a tie block too large to count exactly)";
  } else if (!CountDigits(network.treeCount, input.exactCounts)) {
    out << " (" << DecimalDigits(network.treeCount) << " digits; --exact-counts writes every one)";
  }
  out << '\n';
  out << "Links in some minimal tree: " << network.links.size() << " (" << every
      << " in every one)\n";
  if (network.projections != 0) WriteSupportAccuracy(network, out);
  if (!network.spelledOut) {
    out << "  (too many to list pair by pair: one link per two groups of identical sequences, "
           "standing for their member pairs (tsv and json: pairs); the links within a group "
           "are not listed)\n";
  }
  if (!analysis.identical.empty()) {
    std::size_t members = 0;
    for (const auto& group : analysis.identical) members += group.size();
    out << "Groups of identical sequences: " << analysis.identical.size() << " (" << members
        << " sequences)\n";
  }
  out << '\n';
  WriteSequences(input, out);
  if (!analysis.identical.empty()) {
    out << '\n';
    WriteIdentical(input, out);
  }
  out << '\n';
  WriteLinks(input, out);
  if (!input.diversityText.empty()) out << "\nDiversity:\n" << input.diversityText;
  if (input.trees == 0) return;
  out << "\nMinimal trees in ascending order of their pair numbers, each as its links k-j:\n";
  std::uint64_t number = 0;
  ListMinimalTrees(network, ListingLimit(input.trees), [&](std::span<const TreeEdge> tree) {
    out << "Tree " << ++number << ':';
    for (const TreeEdge& edge : tree) out << ' ' << edge.k << '-' << edge.j;
    out << '\n';
    return static_cast<bool>(out);
  });
}

}  // namespace vek::network
