#include "network_reports/json_report.h"

#include "base/text.h"
#include "network/spanning/tree_listing.h"
#include "sequences/reference_rule.h"

namespace vek::network {

void WriteJsonGroupList(const PictureGroups& groups, std::ostream& out) {
  const std::vector<std::uint64_t> totals = groups.GroupTotals();
  out << "  \"groups\": [";
  for (std::size_t g = 0; g < groups.names.size(); ++g) {
    out << (g == 0 ? "" : ", ") << "{\"name\": " << JsonString(groups.names[g])
        << ", \"color\": " << JsonString(groups.colours.at(g)) << ", \"samples\": " << totals[g]
        << "}";
  }
  out << "],\n";
}

void WriteJsonGroupCounts(const PictureGroups& groups, const std::vector<GroupShare>& shares,
                          std::ostream& out) {
  out << "{";
  for (std::size_t w = 0; w < shares.size(); ++w) {
    out << (w == 0 ? "" : ", ") << JsonString(groups.names.at(shares[w].first)) << ": "
        << shares[w].second;
  }
  out << "}";
}

void WriteJsonMutations(const SequenceSet& sequences, const std::vector<Mutation>& mutations,
                        std::ostream& out) {
  out << "[";
  for (std::size_t m = 0; m < mutations.size(); ++m) {
    out << (m == 0 ? "\"" : ", \"") << mutations[m].from << sequences.Site(mutations[m].column)
        << mutations[m].to << "\"";
  }
  out << "]";
}

namespace {

/// Digits as a JSON string, or null.
std::string StringOrNull(const std::optional<std::string>& digits) {
  return digits ? "\"" + *digits + "\"" : std::string("null");
}

/// The groups, and each node's samples per group, as the picture draws
/// them.
void WriteJsonGroups(const PictureGroups& groups, std::ostream& out) {
  WriteJsonGroupList(groups, out);
  out << "  \"nodes\": [";
  for (std::size_t k = 0; k < groups.nodes.size(); ++k) {
    out << (k == 0 ? "\n    " : ",\n    ") << "{\"samples\": " << groups.Samples(k)
        << ", \"groups\": ";
    WriteJsonGroupCounts(groups, groups.nodes[k], out);
    out << "}";
  }
  out << (groups.nodes.empty() ? "],\n" : "\n  ],\n");
}

}  // namespace

void WriteJsonReport(const ReportInput& input, std::ostream& out) {
  const NetworkAnalysis& analysis = input.analysis;
  const MinimalNetwork& network = analysis.network;
  const std::size_t n = input.sequences.rows.size();
  out << "{\n  \"sequences\": [";
  bool merged = false;
  for (std::uint32_t k = 1; k <= n; ++k) {
    out << (k == 1 ? "" : ", ") << JsonString(DisplayName(input, k));
    merged = merged || MemberCount(input, k) > 1;
  }
  out << "],\n";
  if (merged) {
    out << "  \"members\": [";
    for (std::uint32_t k = 1; k <= n; ++k) {
      out << (k == 1 ? "[" : ", [");
      const auto& names = input.sequences.names[k - 1];
      for (std::size_t m = 0; m < names.size(); ++m)
        out << (m == 0 ? "" : ", ") << JsonString(names[m]);
      out << "]";
    }
    out << "],\n";
  }
  if (input.groups != nullptr) WriteJsonGroups(*input.groups, out);
  out << "  \"positions\": " << analysis.columns << ",\n";
  out << "  \"distance_rule\": \"" << RuleName(analysis.rule) << "\",\n";
  if (analysis.rule == MissingRule::kComplete) {
    out << "  \"complete_deletion\": {\"columns_left\": " << analysis.columns
        << ", \"columns_dropped\": " << input.incompleteColumns << "},\n";
  }
  out << "  \"minimal_sum\": " << network.minimalSum << ",\n";
  out << "  \"tree_count\": "
      << StringOrNull(network.exact ? CountDigits(network.treeCount, input.exactCounts)
                                    : std::nullopt)
      << ",\n";
  out << "  \"tree_count_exact\": " << (network.exact ? "true" : "false") << ",\n";
  out << "  \"tree_count_text\": " << JsonString(TreeCountForReading(network, input.exactCounts))
      << ",\n";
  out << "  \"tree_count_log10\": " << RoundTrip(network.log10TreeCount) << ",\n";
  out << "  \"tree_count_log10_error\": " << RoundTrip(network.log10TreeCountError) << ",\n";
  out << "  \"support_projections\": " << network.projections << ",\n";
  if (!analysis.identical.empty()) {
    out << "  \"identical\": [";
    for (std::size_t g = 0; g < analysis.identical.size(); ++g) {
      out << (g == 0 ? "[" : ", [");
      for (std::size_t m = 0; m < analysis.identical[g].size(); ++m) {
        out << (m == 0 ? "" : ", ") << analysis.identical[g][m];
      }
      out << "]";
    }
    out << "],\n";
  }
  // Beyond a size the links between groups of identical sequences are one
  // per two groups, each standing for its member pairs ("pairs").
  out << "  \"diversity\": ";
  if (input.diversityJson.empty()) {
    out << "null";
  } else {
    std::string_view value = input.diversityJson;
    while (!value.empty() && value.back() == '\n') value.remove_suffix(1);
    out << value;
  }
  out << ",\n";
  out << "  \"links_spelled_out\": " << (network.spelledOut ? "true" : "false") << ",\n";
  out << "  \"links\": [";
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const NetworkLink& link = network.links[i];
    out << (i == 0 ? "\n" : ",\n") << "    {\"a\": " << link.a << ", \"b\": " << link.b
        << ", \"distance\": " << link.distance
        << ", \"trees\": " << StringOrNull(LinkTreesDigits(network, i, input.exactCounts))
        << ", \"trees_log10\": " << RoundTrip(LinkTreesLog10(network, i))
        << ", \"support\": " << RoundTrip(link.support);
    if (network.projections != 0) out << ", \"support_error\": " << RoundTrip(link.supportError);
    if (!network.spelledOut || link.copies != 1) out << ", \"pairs\": " << link.copies;
    out << ", \"mutations\": ";
    WriteJsonMutations(input.sequences, EncodedMutations(*analysis.encoded, link.a - 1, link.b - 1),
                       out);
    out << "}";
  }
  out << (network.links.empty() ? "],\n" : "\n  ],\n");
  out << "  \"trees\": [";
  std::uint64_t listed = 0;
  if (input.trees != 0) {
    ListMinimalTrees(network, ListingLimit(input.trees), [&](std::span<const TreeEdge> tree) {
      out << (listed++ == 0 ? "\n    [" : ",\n    [");
      for (std::size_t e = 0; e < tree.size(); ++e) {
        out << (e == 0 ? "[" : ", [") << tree[e].k << ", " << tree[e].j << "]";
      }
      out << "]";
      return static_cast<bool>(out);
    });
  }
  out << (listed == 0 ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace vek::network
