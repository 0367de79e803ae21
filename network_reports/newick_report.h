#pragma once
// Each listed tree as one Newick line, rooted at the reference; every node is
// an observed sequence and carries its name; branch lengths are distances.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "network/spanning/tree_listing.h"
#include "network_reports/report_input.h"

namespace vek::network {

void WriteNewickReport(const ReportInput& input, std::ostream& out);

/// One tree as Newick text, the children of each node in ascending sequence
/// number, with the final ';'.
std::string NewickTree(const ReportInput& input, std::span<const TreeEdge> tree);

/// A Newick label: as it is when that is safe, else in single quotes with
/// inner quotes doubled; a name that starts like a number is quoted, and a
/// control character (tab, line end) becomes a blank.
std::string NewickLabel(std::string_view name);

}  // namespace vek::network
