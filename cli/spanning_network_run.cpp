// --method msn: the minimum spanning network of the samples, its notes, the
// diversity figures beside it, and its output in the chosen format.

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "base/located_error.h"
#include "cli/network_run.h"
#include "groups/diversity.h"
#include "groups/diversity_report.h"
#include "network/spanning/network_analysis.h"
#include "network_reports/report_input.h"
#include "network_reports/text_report.h"

namespace vek::cli {

namespace {

/// The digits --exact-counts may write without --force.
constexpr double kLargestExactCountBytes = 1e9;

/// `bytes` for a person: "0.661 MB", "13200 MB".
std::string Megabytes(double bytes) {
  const double megabytes = bytes / 1e6;
  return (megabytes >= 1000 ? std::to_string(static_cast<std::uint64_t>(std::round(megabytes)))
                            : network::Significant(megabytes, 3)) +
         " MB";
}

/// About the bytes of digits that --exact-counts writes in `format`: the
/// tree count's, and each counted link's.
double ExactCountBytes(const network::MinimalNetwork& network, const NetworkFormat& format) {
  if (!network.exact) return 0.0;
  double bytes = std::floor(network.log10TreeCount) + 1.0;
  std::size_t links = 0;
  switch (format.countedLinks) {
    case CountedLinks::kNone:
      break;
    case CountedLinks::kFirstRows:
      links = std::min(network.links.size(), network::kTextRows);
      break;
    case CountedLinks::kEvery:
      links = network.links.size();
      break;
  }
  for (std::size_t i = 0; i < links; ++i)
    bytes += std::floor(std::max(0.0, network.LinkTreesLog10(i))) + 1.0;
  return bytes;
}

/// The analysis of the samples, its faults placed in the input.
network::NetworkAnalysis Analyze(const NetworkRun& run) {
  const NetworkChoices& choices = run.choices;
  network::AnalysisOptions options;
  options.rule = choices.sample.missing;
  options.threads = choices.threads;
  options.tiles.exchange = run.streams.exchange;
  if (choices.supportError) {
    options.supportPrecision = network::SupportPrecision::WithTarget(*choices.supportError);
  }
  try {
    return network::AnalyzeReleasingRows(run.input.sequences, options, run.progress);
  } catch (const LocatedError& error) {
    throw error.InFile(choices.sample.input);
  }
}

/// The notes of the input and of the analysis, unless -q.
void TellAnalysisNotes(const NetworkRun& run, const network::NetworkAnalysis& analysis) {
  const NetworkChoices& choices = run.choices;
  const samples::SampleInput& input = run.input;
  if (choices.output.quiet) return;
  std::ostream& err = run.streams.err;
  const network::MinimalNetwork& result = analysis.network;
  TellNotes(choices.output, err, kNetworkPrefix, input.notes);
  // Under the pairwise rule the merging has a note of its own.
  if (input.sequenceFile && input.merged > 0 &&
      choices.sample.missing != network::MissingRule::kPairwise) {
    err << kNetworkPrefix << "merged " << input.merged << " identical sequence"
        << (input.merged == 1 ? "" : "s") << " into the first of its group\n";
  }
  if (const std::string warning = network::UncomparableWarning(analysis, input.sequences);
      !warning.empty()) {
    err << kNetworkPrefix << warning << "\n";
  }
  if (!analysis.identical.empty()) {
    std::size_t identical = 0;
    for (const auto& set : analysis.identical) identical += set.size() - 1;
    err << kNetworkPrefix << identical << " sequence" << (identical == 1 ? " is" : "s are")
        << " identical to an earlier one, joined by links of length 0 (--collapse merges "
           "them)\n";
  }
  if (!result.exact) {
    err << kNetworkPrefix << "the number of minimal trees is approximate, "
        << network::TreeCountForReading(result, false)
        << ": a tie block is too large to count exactly\n";
  }
  if (TreesWanted(choices) == network::kAllTrees && input.sequences.rows.size() > 1) {
    // The listing's size, before it is written.
    const std::size_t links = input.sequences.rows.size() - 1;
    const double log10Links = result.log10TreeCount + std::log10(static_cast<double>(links));
    err << kNetworkPrefix << "--trees all lists " << network::TreeCountForReading(result, false)
        << (result.exact && result.treeCount == 1 ? " minimal tree" : " minimal trees") << " of "
        << links << (links == 1 ? " link" : " links") << " each, "
        << (result.exact && log10Links < 12
                ? std::to_string(std::llround(std::pow(10.0, log10Links)))
                : "about 10^" + network::Significant(log10Links, 3))
        << " links in all; --trees N lists the first N\n";
  }
}

/// With --exact-counts: every digit of every count can be far more than the
/// network, so how much is said first, and past a gigabyte it is refused
/// without --force.
void CheckExactCounts(const NetworkRun& run, const network::MinimalNetwork& result) {
  const NetworkChoices& choices = run.choices;
  if (!choices.exactCounts) return;
  const double bytes = ExactCountBytes(result, *choices.format);
  if (!choices.output.quiet) {
    run.streams.err << kNetworkPrefix << "--exact-counts: the counts' digits take about "
                    << Megabytes(bytes) << " of the output\n";
  }
  if (bytes > kLargestExactCountBytes && !choices.output.force) {
    throw LocatedError(Location{},
                       "--exact-counts would write about " + Megabytes(bytes) +
                           " of digits; --force writes them all the same",
                       Fault::kUsage);
  }
}

/// The diversity figures the format writes, as vek stats gives them (per-site
/// sums, linear in the samples and sites), or none. Found before the
/// analysis, which lets go of the rows as it encodes them.
std::optional<groups::Diversity> DiversityOf(const NetworkRun& run) {
  if (run.choices.format->diversity == DiversityFigures::kNone) return std::nullopt;
  const network::ProgressStep step(run.progress, "diversity", 0);
  groups::Diversity diversity =
      groups::ComputeDiversity(run.input.sequences, run.choices.sample.missing, run.input.grouping);
  diversity.incompleteColumns = run.input.incompleteColumns;
  return diversity;
}

/// The figures as the format writes them, a text block or a JSON value; their
/// note first, unless -q.
std::string DiversityFiguresOf(const NetworkRun& run,
                               const std::optional<groups::Diversity>& diversity) {
  if (!diversity) return "";
  if (!run.choices.output.quiet && !diversity->haplotypeNote.empty())
    run.streams.err << kNetworkPrefix << diversity->haplotypeNote << "\n";
  std::ostringstream written;
  if (run.choices.format->diversity == DiversityFigures::kText) {
    groups::WriteDiversityText(*diversity, written);
  } else {
    groups::WriteDiversityJson(*diversity, written);
  }
  return std::move(written).str();
}

}  // namespace

void RunSpanningNetwork(const NetworkRun& run) {
  const NetworkChoices& choices = run.choices;
  const std::optional<groups::Diversity> figures = DiversityOf(run);
  const network::NetworkAnalysis analysis = Analyze(run);
  const network::MinimalNetwork& result = analysis.network;
  TellAnalysisNotes(run, analysis);
  CheckExactCounts(run, result);

  network::ReportInput report{run.input.sequences, analysis, TreesWanted(choices),
                              choices.exactCounts, run.groups};
  report.incompleteColumns = run.input.incompleteColumns;
  const std::string diversity = DiversityFiguresOf(run, figures);
  if (choices.format->diversity == DiversityFigures::kText) report.diversityText = diversity;
  if (choices.format->diversity == DiversityFigures::kJson) report.diversityJson = diversity;
  const Drawing drawing = DrawingOf(choices);
  WriteNetworkOutput(
      run, [&](std::ostream& out) { choices.format->spanning(report, drawing, out); },
      [&] {
        return std::to_string(run.input.sequences.rows.size()) + " sequences, " +
               std::to_string(result.links.size()) + " links, " +
               network::TreeCountForReading(result, false) +
               (result.exact && result.treeCount == 1 ? " minimal tree" : " minimal trees");
      });
}

}  // namespace vek::cli
