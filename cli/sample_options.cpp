#include "cli/sample_options.h"

#include <CLI/CLI.hpp>

#include "cli/alignment_options.h"
#include "cli/choice_option.h"

namespace vek::cli {

void AddSampleOptions(CLI::App& app, samples::SampleChoices& choices) {
  app.add_option("INPUT", choices.input,
                 "an alignment (FASTA, PHYLIP, NEXUS), brought in as vek network brings it in, "
                 "or a sequence file (a name ending in .chr, or any file that begins no "
                 "alignment; names from the .names file beside it)")
      ->required();
  AddMissingOption(app, choices.missing);
  AddTraitsOptions(app, choices);
  AddAlignmentOptions(app, choices.alignment, "--input-format",
                      "merge each group of identical sequences into one row, as vek import does "
                      "(the figures still count every member)");
}

void AddMissingOption(CLI::App& app, network::MissingRule& rule) {
  AddChoiceOption(app, "--missing", rule,
                  {{"reference", network::MissingRule::kReference},
                   {"pairwise", network::MissingRule::kPairwise},
                   {"complete", network::MissingRule::kComplete}},
                  "reference (default): a '-' or 'N' outside the reference stands for the "
                  "reference's base; pairwise: leave out, for each pair, the positions where "
                  "either has a gap, N, ? or an ambiguity code (--collapse then merges only "
                  "sequences that differ nowhere both hold a base); complete: keep only the "
                  "columns where every sequence holds a base");
}

void AddTraitsOptions(CLI::App& app, samples::SampleChoices& choices, const std::string& group) {
  CLI::Option* traits = app.add_option("--traits", choices.traits,
                                       "a table of the samples' groups: a header, the sample names "
                                       "in the first column and one "
                                       "or more group columns, TSV or CSV (default: the "
                                       "alignment's NEXUS TRAITS block, if any)")
                            ->option_text("FILE");
  CLI::Option* trait =
      app.add_option("--trait", choices.trait, "the group column of --traits (default: the first)")
          ->option_text("COLUMN")
          ->needs(traits);
  CLI::Option* order =
      app.add_option("--group-order", choices.groupOrder,
                     "the groups' order in legends, tables and figures: these groups first, the "
                     "others after them in their own order (default: as the table gives them; in "
                     "vek network the order of a GROUP<TAB>COLOUR colour file)")
          ->delimiter(',')
          ->option_text("G1,G2,...");
  if (!group.empty()) {
    traits->group(group);
    trait->group(group);
    order->group(group);
  }
}

}  // namespace vek::cli
