#pragma once
// Positions for the HTML page of a large network, laid out by Graphviz
// (built only where Graphviz is, in vek_network_pictures).

#include <string_view>
#include <vector>

#include "network_reports/html_report.h"
#include "network_reports/picture_network.h"
#include "network_reports/report_input.h"

namespace vek::network {

/// One circle per node drawn, its area by its members, and one line per
/// link, its length growing with the distance, laid out by the Graphviz
/// engine `layout`; in points, y growing downwards as on the page. Throws
/// GraphvizError with Graphviz's message when it fails.
std::vector<PagePosition> GraphvizPagePositions(const PictureNetwork& picture,
                                                std::string_view layout);
/// GraphvizPagePositions of the minimum spanning network (MinimalPicture).
std::vector<PagePosition> GraphvizPagePositions(const ReportInput& input, std::string_view layout);

}  // namespace vek::network
