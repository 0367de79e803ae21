#pragma once
// The options that say how an alignment is brought in, shared by `vek
// import` and the commands over samples.

#include <string>

#include "samples/alignment_choices.h"

namespace CLI {
class App;
}  // namespace CLI

namespace vek::cli {

/// Adds the alignment's format (as `formatNames`, --input-format first, then
/// any other spelling), --reference, --reference-gaps, --ambiguous, --name and
/// --collapse (described by `collapseText`).
void AddAlignmentOptions(CLI::App& app, samples::AlignmentChoices& choices,
                         const std::string& formatNames, const std::string& collapseText);

}  // namespace vek::cli
