#pragma once
// What the runs of `vek network` share once the samples are read: the run's
// parts, and the writing of its output to -o or standard output.

#include <functional>
#include <ostream>
#include <string>

#include "cli/command.h"
#include "cli/network_choices.h"
#include "network/execution/progress.h"
#include "network_reports/picture_groups.h"
#include "samples/sample_input.h"

namespace vek::cli {

/// What every message of vek network begins with.
inline constexpr std::string_view kNetworkPrefix = "vek network: ";

/// One run of vek network over its samples.
struct NetworkRun {
  const NetworkChoices& choices;
  /// The samples; the spanning run lets go of their rows as it encodes them.
  samples::SampleInput& input;
  /// The samples' groups and their colours; null without groups.
  const network::PictureGroups* groups;
  Streams& streams;
  network::Progress& progress;
};

/// Whether this process only helps process 0 of an MPI job: it shares the
/// minimum spanning network's tiles and writes nothing.
bool HelpsProcessZero(const Streams& streams);

/// Writes what `render` gives to -o or standard output, timed as the format's
/// drawing or writing; with -o, `wrote` gives the figures of the line on
/// standard error that tells it.
void WriteNetworkOutput(const NetworkRun& run, const std::function<void(std::ostream&)>& render,
                        const std::function<std::string()>& wrote);

/// --method msn: the minimum spanning network.
void RunSpanningNetwork(const NetworkRun& run);

/// --method mjn or tcs: the network with its inferred nodes.
void RunInferredNetwork(const NetworkRun& run);

}  // namespace vek::cli
