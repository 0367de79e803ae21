/*
 * Ties each --format name to the functions that write it, in one table, and adapts writers of
 * different shapes to the function pointers the table stores. Both branches of the Graphviz
 * conditional define the same names, so the code after it reads the same in either build. A caller
 * finds its row through NetworkFormats and calls the row's pointer with the input, a Drawing and a
 * stream. The page writers first ask PagePositions for node positions, which may pass the work to
 * LaidOutPage.
 */
#include "cli/network_formats.h"

#include <vector>

#include "groups/haplotype_report.h"
#include "network_reports/graphml_report.h"
#include "network_reports/html_report.h"
#include "network_reports/json_report.h"
#include "network_reports/newick_report.h"
#include "network_reports/text_report.h"
#include "network_reports/tsv_report.h"

// Everything that needs Graphviz, in this one block: the pictures' writers
// and the layout of a large page.
#ifdef VEK_HAS_GRAPHVIZ
#include "network_reports/dot_report.h"
#include "network_reports/html_report_layout.h"
#include "network_reports/inferred_picture.h"

namespace vek::cli {
namespace {

constexpr bool kGraphviz = true;

std::vector<network::PagePosition> LaidOutPage(const network::ReportInput& input,
                                               std::string_view layout) {
  return network::GraphvizPagePositions(input, layout);
}

std::vector<network::PagePosition> LaidOutPage(const network::InferredReportInput& input,
                                               std::string_view layout) {
  return network::GraphvizPagePositions(network::InferredPicture(input), layout);
}

void WriteSpanningPicture(const network::ReportInput& input, const Drawing& drawing,
                          std::ostream& out) {
  network::WriteGraphReport(input, drawing.picture, drawing.format, out);
}

void WriteInferredPicture(const network::InferredReportInput& input, const Drawing& drawing,
                          std::ostream& out) {
  network::WriteInferredGraph(input, drawing.picture, drawing.format, out);
}

constexpr SpanningWriter kSpanningPicture = &WriteSpanningPicture;
constexpr InferredWriter kInferredPicture = &WriteInferredPicture;

}  // namespace
}  // namespace vek::cli
#else
namespace vek::cli {
namespace {

constexpr bool kGraphviz = false;

/// No positions: the page lays its network out itself.
template <typename Input>
std::vector<network::PagePosition> LaidOutPage(const Input& /*input*/,
                                               std::string_view /*layout*/) {
  return {};
}

// A picture row keeps its name in this build but carries null writers, so GraphvizBuilt or the
// pointer has to be consulted before a call.
constexpr SpanningWriter kSpanningPicture = nullptr;
constexpr InferredWriter kInferredPicture = nullptr;

}  // namespace
}  // namespace vek::cli
#endif

namespace vek::cli {

namespace {

/// A writer that draws nothing: `Write` over the network alone.
template <auto Write, typename Input>
void Plainly(const Input& input, const Drawing& /*drawing*/, std::ostream& out) {
  // Write is a template argument, so each instance is a plain function without state whose address
  // fits SpanningWriter or InferredWriter; Input is deduced from the field that takes the address.
  Write(input, out);
}

/// Where a page's nodes go: laid out by Graphviz above kPagePositionsAbove
/// nodes, or whenever --layout is given, where vek has Graphviz; none
/// otherwise (the page lays the network out itself).
template <typename Input>
std::vector<network::PagePosition> PagePositions(const Input& input, std::size_t nodes,
                                                 const Drawing& drawing) {
  // The limit itself still counts as small: exactly kPagePositionsAbove nodes without --layout
  // give no positions, while one node more, or a given layout at any size, goes on to LaidOutPage.
  if (nodes <= network::kPagePositionsAbove && drawing.layout.empty()) return {};
  return LaidOutPage(input, drawing.layout.empty() ? network::kPageLayout : drawing.layout);
}

void WriteSpanningPage(const network::ReportInput& input, const Drawing& drawing,
                       std::ostream& out) {
  // The spanning network has one node for each sequence row, so the row count is what is held
  // against the limit.
  network::WriteHtmlReport(input, PagePositions(input, input.sequences.rows.size(), drawing), out);
}

void WriteInferredPage(const network::InferredReportInput& input, const Drawing& drawing,
                       std::ostream& out) {
  // The JSON is handed over as a function that writes to a stream, not as a finished string. It
  // borrows input, so it must not be kept beyond this call.
  network::WriteHtmlPage([&input](std::ostream& json) { network::WriteInferredJson(input, json); },
                         PagePositions(input, input.network.nodes.size(), drawing), out);
}

/// The pictures' row: Graphviz lays it out.
constexpr NetworkFormat Picture(std::string_view name) {
  // Fields not named here keep their defaults: no diversity figures, no counted links and no
  // listed trees.
  return {
      .name = name, .graphviz = true, .spanning = kSpanningPicture, .inferred = kInferredPicture};
}

// The row order is the order --format lists, and the first row is the default. Keep the size in
// step with the rows: too small does not compile, too large leaves a row with an empty name.
// Newick has no inferred writer, which makes MsnOnly() true; the haplotypes row sets only table,
// so there it is false.
constexpr std::array<NetworkFormat, 11> kFormats{{
    {.name = "text",
     .diversity = DiversityFigures::kText,
     .countedLinks = CountedLinks::kFirstRows,
     .spanning = &Plainly<network::WriteTextReport>,
     .inferred = &Plainly<network::WriteInferredText>},
    {.name = "json",
     .diversity = DiversityFigures::kJson,
     .countedLinks = CountedLinks::kEvery,
     .spanning = &Plainly<network::WriteJsonReport>,
     .inferred = &Plainly<network::WriteInferredJson>},
    {.name = "tsv",
     .countedLinks = CountedLinks::kEvery,
     .spanning = &Plainly<network::WriteTsvReport>,
     .inferred = &Plainly<network::WriteInferredTsv>},
    {.name = "newick", .trees = 1, .spanning = &Plainly<network::WriteNewickReport>},
    Picture("dot"),
    Picture("svg"),
    Picture("png"),
    Picture("pdf"),
    {.name = "html",
     .diversity = DiversityFigures::kJson,
     .countedLinks = CountedLinks::kEvery,
     .spanning = &WriteSpanningPage,
     .inferred = &WriteInferredPage},
    {.name = "haplotypes", .table = &groups::WriteHaplotypeTsv},
    {.name = "graphml",
     .spanning = &Plainly<network::WriteGraphmlReport>,
     .inferred = &Plainly<network::WriteInferredGraphml>},
}};

}  // namespace

std::span<const NetworkFormat> NetworkFormats() { return kFormats; }

bool GraphvizBuilt() { return kGraphviz; }

}  // namespace vek::cli
