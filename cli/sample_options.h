#pragma once
// The options of the commands over samples (`vek stats`, `vek haplotypes`,
// `vek network`): the input, the distance rule and the samples' groups.

#include <string>

#include "network/distances/encoded_sequences.h"
#include "samples/sample_input.h"

namespace CLI {
class App;
}  // namespace CLI

namespace vek::cli {

/// Adds INPUT, --missing, --traits, --trait and the alignment options.
void AddSampleOptions(CLI::App& app, samples::SampleChoices& choices);

/// Adds --missing (reference, pairwise or complete) for `rule`.
void AddMissingOption(CLI::App& app, network::MissingRule& rule);

/// Adds --traits, --trait and --group-order alone, in `group` of the help
/// when not empty.
void AddTraitsOptions(CLI::App& app, samples::SampleChoices& choices,
                      const std::string& group = "");

}  // namespace vek::cli
