#include "network_reports/inferred_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "base/text.h"
#include "network_reports/json_report.h"
#include "network_reports/report_input.h"
#include "network_reports/text_report.h"

namespace vek::network {

std::string MethodText(const InferredNetwork& network) {
  if (network.method == InferenceMethod::kMedianJoining) {
    return "median joining (mjn), epsilon " + std::to_string(network.epsilon);
  }
  std::string text = "statistical parsimony (tcs), connection limit " +
                     std::to_string(network.connectionLimit) +
                     (network.connectionLimit == 1 ? " step" : " steps");
  if (network.probability > 0.0) {
    text += " (probability of parsimony " + Significant(network.probability, 6) + ")";
  }
  return text;
}

namespace {

std::size_t InferredCount(const InferredNetwork& network) {
  return network.nodes.size() - network.ObservedCount();
}

}  // namespace

const std::string& NodeName(const InferredReportInput& input, std::size_t index) {
  const InferredNode& node = input.network.nodes[index];
  if (node.inferred()) return node.label;
  return input.sequences.names[node.members.front() - 1].front();
}

void WriteInferredText(const InferredReportInput& input, std::ostream& out) {
  const InferredNetwork& network = input.network;
  const std::size_t observed = network.ObservedCount();
  out << "Method: " << MethodText(network) << "\n";
  out << "Sequences: " << input.sequences.rows.size() << " (" << observed << " distinct)\n";
  out << "Positions compared: " << network.columns << " (" << network.variableColumns
      << " variable)\n";
  const std::size_t inferred = InferredCount(network);
  out << "Inferred nodes: " << inferred
      << (network.method == InferenceMethod::kMedianJoining ? " median" : " intermediate")
      << (inferred == 1 ? "\n" : "s\n");
  out << "Links: " << network.links.size() << ", total length " << network.TotalLength() << "\n";
  out << "Connected parts: " << network.components << "\n";
  if (network.method == InferenceMethod::kStatisticalParsimony) {
    out << "Loops (alternative connections of equal length drawn): " << network.loops << "\n";
    if (network.loopsResolved > 0) {
      out << "Loops resolved (frequency, then topology): " << network.loopsResolved << "\n";
    }
  }
  out << "\nNodes (" << network.nodes.size() << "):\n";
  const std::size_t nodesShown = std::min(network.nodes.size(), kTextRows);
  for (std::size_t k = 0; k < nodesShown; ++k) {
    const InferredNode& node = network.nodes[k];
    out << "  " << k + 1 << "  " << EscapedName(NodeName(input, k));
    if (node.inferred()) {
      out << "  (inferred)";
    } else if (node.members.size() > 1) {
      out << "  (" << node.members.size() << " sequences)";
    }
    out << "  " << node.sequence << "\n";
  }
  if (network.nodes.size() > kTextRows) {
    out << "  ... " << network.nodes.size() - kTextRows << " more nodes (" << network.nodes.size()
        << " in all; --format json or tsv lists them all)\n";
  }
  out << "\nLinks (" << network.links.size() << "):\n";
  const std::size_t linksShown = std::min(network.links.size(), kTextRows);
  for (std::size_t i = 0; i < linksShown; ++i) {
    const InferredLink& link = network.links[i];
    out << "  " << EscapedName(NodeName(input, link.a)) << " -- "
        << EscapedName(NodeName(input, link.b)) << "  " << link.length << "\n";
  }
  if (network.links.size() > kTextRows) {
    out << "  ... " << network.links.size() - kTextRows << " more links (" << network.links.size()
        << " in all; --format json or tsv lists them all)\n";
  }
  for (const std::string& note : network.notes) out << "\nNote: " << note << "\n";
}

std::vector<GroupShare> NodeShares(const InferredReportInput& input, std::size_t index) {
  std::map<std::size_t, std::uint64_t> counts;
  if (input.groups != nullptr) {
    for (const std::uint32_t member : input.network.nodes.at(index).members) {
      for (const auto& [group, count] : input.groups->nodes.at(member - 1)) counts[group] += count;
    }
  }
  return {counts.begin(), counts.end()};
}

std::vector<Mutation> LinkMutations(const InferredReportInput& input, const InferredLink& link) {
  return SequenceMutations(input.network.nodes.at(link.a).sequence,
                           input.network.nodes.at(link.b).sequence);
}

void WriteInferredJson(const InferredReportInput& input, std::ostream& out) {
  const InferredNetwork& network = input.network;
  out << "{\n  \"method\": {\"name\": \"" << MethodName(network.method) << "\"";
  if (network.method == InferenceMethod::kMedianJoining) {
    out << ", \"epsilon\": " << network.epsilon;
  } else {
    out << ", \"connection_limit\": " << network.connectionLimit << ", \"probability\": "
        << (network.probability > 0.0 ? RoundTrip(network.probability) : "null");
  }
  out << "},\n  \"positions\": " << network.columns
      << ",\n  \"variable_positions\": " << network.variableColumns << ",\n";
  if (input.groups != nullptr) WriteJsonGroupList(*input.groups, out);
  out << "  \"nodes\": [";
  for (std::size_t k = 0; k < network.nodes.size(); ++k) {
    const InferredNode& node = network.nodes[k];
    out << (k == 0 ? "\n" : ",\n") << "    {\"id\": " << k + 1
        << ", \"name\": " << JsonString(NodeName(input, k))
        << ", \"inferred\": " << (node.inferred() ? "true" : "false") << ", \"members\": [";
    bool first = true;
    for (const std::uint32_t member : node.members) {
      for (const std::string& name : input.sequences.names[member - 1]) {
        out << (first ? "" : ", ") << JsonString(name);
        first = false;
      }
    }
    out << "], \"sequence\": " << JsonString(node.sequence);
    if (input.groups != nullptr) {
      const std::vector<GroupShare> shares = NodeShares(input, k);
      std::uint64_t samples = 0;
      for (const GroupShare& share : shares) samples += share.second;
      out << ", \"samples\": " << samples << ", \"groups\": ";
      WriteJsonGroupCounts(*input.groups, shares, out);
    }
    out << "}";
  }
  out << "\n  ],\n  \"links\": [";
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const InferredLink& link = network.links[i];
    out << (i == 0 ? "\n" : ",\n") << "    {\"a\": " << link.a + 1 << ", \"b\": " << link.b + 1
        << ", \"length\": " << link.length << ", \"mutations\": ";
    WriteJsonMutations(input.sequences, LinkMutations(input, link), out);
    out << "}";
  }
  out << "\n  ],\n  \"total_length\": " << network.TotalLength()
      << ",\n  \"components\": " << network.components << ",\n  \"loops\": " << network.loops
      << ",\n  \"loops_resolved\": " << network.loopsResolved << ",\n  \"notes\": [";
  for (std::size_t n = 0; n < network.notes.size(); ++n) {
    out << (n == 0 ? "" : ", ") << JsonString(network.notes[n]);
  }
  out << "]\n}\n";
}

void WriteInferredTsv(const InferredReportInput& input, std::ostream& out) {
  const InferredNetwork& network = input.network;
  out << "node\tname\tinferred\tmembers\tsequence\n";
  for (std::size_t k = 0; k < network.nodes.size(); ++k) {
    const InferredNode& node = network.nodes[k];
    out << k + 1 << '\t' << EscapedName(NodeName(input, k)) << '\t' << (node.inferred() ? 1 : 0)
        << '\t' << node.members.size() << '\t' << node.sequence << '\n';
  }
  out << "\na\tb\tname_a\tname_b\tlength\tmutations\n";
  for (const InferredLink& link : network.links) {
    out << link.a + 1 << '\t' << link.b + 1 << '\t' << EscapedName(NodeName(input, link.a)) << '\t'
        << EscapedName(NodeName(input, link.b)) << '\t' << link.length << '\t'
        << MutationText(input.sequences, LinkMutations(input, link), ",") << '\n';
  }
}

}  // namespace vek::network
