#include "cli/alignment_options.h"

#include <CLI/CLI.hpp>
#include <map>

#include "cli/choice_option.h"

namespace vek::cli {

void AddAlignmentOptions(CLI::App& app, samples::AlignmentChoices& choices,
                         const std::string& formatNames, const std::string& collapseText) {
  Choices<alignment::Format> formats;
  for (const alignment::Format& format : alignment::Formats()) {
    formats.push_back({alignment::FormatName(format), format});
  }
  AddChoiceOption(app, formatNames, choices.format, std::move(formats),
                  "the alignment's format: auto (default: recognised from the content), fasta, "
                  "nexus, phylip, phylip-sequential, phylip-interleaved, phylip-strict, "
                  "phylip-relaxed or phylip-{strict,relaxed}-{sequential,interleaved}",
                  "FORMAT");
  app.add_option("--reference", choices.reference,
                 "the name of the reference sequence (default: the first)");
  AddChoiceOption(
      app, "--reference-gaps", choices.referenceGaps,
      {{"drop", alignment::ReferenceGaps::kDrop}, {"keep", alignment::ReferenceGaps::kKeep}},
      "columns where the reference has a gap, N, ? or an ambiguity code: drop them "
      "(default) or keep them with N in the reference");
  AddChoiceOption(app, "--ambiguous", choices.ambiguous,
                  {{"n", alignment::Ambiguous::kToN}, {"keep", alignment::Ambiguous::kKeep}},
                  "ambiguity codes outside the reference: write them as N (default), which never "
                  "counts as a difference, or keep the letters");
  AddChoiceOption(
      app, "--name", choices.name,
      {{"whole", alignment::NameRule::kWhole}, {"first-word", alignment::NameRule::kFirstWord}},
      "the part of each name to keep: whole (default) or first-word, up to the first "
      "blank");
  app.add_flag("--collapse", choices.collapse, collapseText);
}

}  // namespace vek::cli
