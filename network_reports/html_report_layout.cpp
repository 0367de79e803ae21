#include "network_reports/html_report_layout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "network_reports/dot_report.h"
#include "network_reports/graphviz_render.h"

namespace vek::network {

std::vector<PagePosition> GraphvizPagePositions(const PictureNetwork& picture,
                                                std::string_view layout) {
  std::uint32_t longest = 1;
  for (const PictureLink& link : picture.links) longest = std::max(longest, link.length);
  std::ostringstream dot;
  dot << "graph page {\n  graph [layout=" << DotString(layout)
      << ", overlap=false, splines=false];\n  node [shape=circle, fixedsize=true, label=\"\"];\n";
  const std::size_t n = picture.nodes.size();
  for (std::size_t k = 0; k < n; ++k) {
    const PictureNode& node = picture.nodes[k];
    const double side =
        node.inferred
            ? 0.1
            : 0.3 * std::sqrt(static_cast<double>(std::max<std::uint64_t>(node.members, 1)));
    dot << "  n" << k + 1 << " [width=" << side << ", height=" << side << "];\n";
  }
  for (const PictureLink& link : picture.links) {
    dot << "  n" << link.a + 1 << " -- n" << link.b + 1
        << " [len=" << 0.5 + 2.0 * static_cast<double>(link.length) / static_cast<double>(longest)
        << "];\n";
  }
  dot << "}\n";
  const LaidOutGraph graph(dot.str(), layout);
  const PictureGeometry geometry = graph.Geometry();
  if (geometry.nodes.size() != n) throw GraphvizError("Graphviz: a node without a position");
  // Graphviz's y grows upwards; the page's downwards.
  std::vector<PagePosition> positions;
  positions.reserve(n);
  for (const Box& node : geometry.nodes) {
    positions.push_back({Snapped(node.centre.x), Snapped(-node.centre.y)});
  }
  return positions;
}

std::vector<PagePosition> GraphvizPagePositions(const ReportInput& input, std::string_view layout) {
  return GraphvizPagePositions(MinimalPicture(input), layout);
}

}  // namespace vek::network
