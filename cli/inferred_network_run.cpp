// --method mjn or tcs: the network with the haplotypes it infers, its notes,
// and its output in the chosen format.

#include <algorithm>
#include <vector>

#include "base/located_error.h"
#include "cli/network_run.h"
#include "network/inferred/median_joining.h"
#include "network/inferred/statistical_parsimony.h"
#include "network_reports/inferred_report.h"

namespace vek::cli {

namespace {

/// The sequences each row stands for, for statistical parsimony: a row
/// merged by --collapse stands for all its sequences, a NEXUS haplotype for
/// the samples its TRAITS block counts.
std::vector<std::size_t> RowSequences(const NetworkRun& run) {
  const network::SequenceSet& sequences = run.input.sequences;
  std::vector<std::size_t> rowSequences;
  for (std::size_t r = 0; r < sequences.names.size(); ++r) {
    std::size_t samples = sequences.names[r].size();
    if (run.groups != nullptr && r < run.groups->nodes.size()) {
      samples = std::max<std::size_t>(samples, run.groups->Samples(r));
    }
    rowSequences.push_back(samples);
  }
  return rowSequences;
}

/// The network of the method chosen, its faults placed in the input.
network::InferredNetwork Infer(const NetworkRun& run) {
  const MethodChoice& choice = run.choices.method;
  const std::vector<std::string>& rows = run.input.sequences.rows;
  try {
    const network::ProgressStep step(
        run.progress, choice.method == NetworkMethod::kMjn ? "median joining" : "parsimony", 0);
    if (choice.method == NetworkMethod::kMjn) {
      network::MedianJoiningOptions options;
      options.epsilon = choice.epsilon.value_or(0);
      options.medianLimit = choice.medianLimit.value_or(network::kDefaultMedianLimit);
      return network::MedianJoining(rows, options);
    }
    network::StatisticalParsimonyOptions options;
    const auto limit = choice.connectionLimit.value_or(std::pair{0.95, 0U});
    options.probability = limit.first;
    options.steps = limit.second;
    options.resolveLoops = choice.resolveLoops;
    const std::vector<std::size_t> rowSequences = RowSequences(run);
    options.rowSequences = rowSequences;
    return network::StatisticalParsimony(rows, options);
  } catch (const LocatedError& error) {
    throw error.InFile(run.choices.sample.input);
  }
}

/// The notes of the input and of the method, unless -q.
void TellMethodNotes(const NetworkRun& run, const network::InferredNetwork& inferred) {
  if (run.choices.output.quiet) return;
  std::ostream& err = run.streams.err;
  TellNotes(run.choices.output, err, kNetworkPrefix, run.input.notes);
  if (inferred.loops > 0) {
    err << kNetworkPrefix << inferred.loops << " loop" << (inferred.loops == 1 ? "" : "s")
        << " drawn (alternative connections of equal length; --resolve-loops breaks them)\n";
  }
  if (inferred.loopsResolved > 0) {
    err << kNetworkPrefix << inferred.loopsResolved << " loop"
        << (inferred.loopsResolved == 1 ? "" : "s") << " resolved by frequency, then topology\n";
  }
  if (inferred.components > 1) {
    err << kNetworkPrefix << "the network has " << inferred.components
        << " parts: some haplotypes lie beyond the connection limit of " << inferred.connectionLimit
        << (inferred.connectionLimit == 1 ? " step\n" : " steps\n");
  }
}

}  // namespace

void RunInferredNetwork(const NetworkRun& run) {
  const network::InferredNetwork inferred = Infer(run);
  TellMethodNotes(run, inferred);
  const network::InferredReportInput report{run.input.sequences, inferred, run.groups};
  const Drawing drawing = DrawingOf(run.choices);
  WriteNetworkOutput(
      run, [&](std::ostream& out) { run.choices.format->inferred(report, drawing, out); },
      [&] {
        return std::to_string(inferred.nodes.size()) + " nodes, " +
               std::to_string(inferred.nodes.size() - inferred.ObservedCount()) + " inferred, " +
               std::to_string(inferred.links.size()) + " links";
      });
}

}  // namespace vek::cli
