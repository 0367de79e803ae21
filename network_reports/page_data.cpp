#include "network_reports/page_data.h"

#include <cmath>

#include "base/text.h"
#include "network_reports/json_report.h"

namespace vek::network {

void WritePageJson(const ReportInput& input, const PictureNetwork& picture, std::ostream& out) {
  const MinimalNetwork& network = input.analysis.network;
  out << "{\n  \"sequences\": [";
  for (std::size_t k = 0; k < picture.nodes.size(); ++k) {
    out << (k == 0 ? "" : ", ") << JsonString(picture.nodes[k].name);
  }
  out << "],\n  \"members\": [";
  for (std::size_t k = 0; k < picture.nodes.size(); ++k) {
    out << (k == 0 ? "[" : ", [");
    bool first = true;
    for (const std::uint32_t row : picture.nodes[k].rows) {
      for (const std::string& name : input.sequences.names.at(row - 1)) {
        out << (first ? "" : ", ") << JsonString(name);
        first = false;
      }
    }
    out << ']';
  }
  out << "],\n  \"sequence_count\": " << input.sequences.rows.size()
      << ",\n  \"identical_drawn\": true,\n  \"minimal_sum\": " << network.minimalSum
      << ",\n  \"tree_count_text\": " << JsonString(TreeCountForReading(network, false))
      << ",\n  \"tree_count_log10\": " << RoundTrip(network.log10TreeCount) << ",\n";
  if (picture.groups != nullptr) {
    WriteJsonGroupList(*picture.groups, out);
    out << "  \"nodes\": [";
    for (std::size_t k = 0; k < picture.nodes.size(); ++k) {
      out << (k == 0 ? "\n    " : ",\n    ") << "{\"samples\": " << picture.nodes[k].members
          << ", \"groups\": ";
      WriteJsonGroupCounts(*picture.groups, picture.nodes[k].shares, out);
      out << '}';
    }
    out << (picture.nodes.empty() ? "],\n" : "\n  ],\n");
  }
  out << "  \"links\": [";
  for (std::size_t i = 0; i < picture.links.size(); ++i) {
    const PictureLink& link = picture.links[i];
    // A single pair's count as the JSON gives it; a sum only as its power.
    const std::optional<std::string> trees =
        link.pairs == 1 ? LinkTreesDigits(network, link.first, false) : std::nullopt;
    const double log10 = link.pairs == 1 ? LinkTreesLog10(network, link.first)
                                         : network.log10TreeCount + std::log10(link.support);
    out << (i == 0 ? "\n    " : ",\n    ") << "{\"a\": " << link.a + 1 << ", \"b\": " << link.b + 1
        << ", \"distance\": " << link.length << ", \"support\": " << RoundTrip(link.support)
        << ", \"trees\": " << (trees ? "\"" + *trees + "\"" : std::string("null"))
        << ", \"trees_log10\": " << (std::isfinite(log10) ? RoundTrip(log10) : std::string("null"))
        << ", \"pairs\": " << link.pairs << '}';
  }
  out << (picture.links.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace vek::network
