/*
 * Turns a command's sample options into one SampleInput: sequences, their groups, the notes to
 * tell and the files read. The Add functions bind the options to a SampleChoices, which
 * ReadSampleInput takes after parsing. It decides whether the input is a sequence file or an
 * alignment, loads it, then assigns groups from a table or a NEXUS block. Faults in how options
 * are combined and in the traits come back as an exit code with a message already written; other
 * exceptions pass to the caller. RowGroupShares later adds up the grouping for each row of
 * sequences.
 */
#include "cli/sample_input.h"

#include <array>
#include <cstdio>
#include <optional>

#include "base/beside_path.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "cli/choice_option.h"
#include "cli/command.h"
#include "cli/sequence_input.h"
#include "groups/nexus_traits.h"
#include "groups/traits_table.h"
#include "network/chr_reader.h"
#include "network/reference_rule.h"

namespace vek::cli {

void AddSampleOptions(CLI::App& app, SampleChoices& choices) {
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

// Gives an empty string when the filled share is at most kFilledNoteShare. Were 1234 cells filled
// among 20 sequences of 500 compared columns, and that share above the limit, the note would begin
// "12.3 % of the cells compared (1234 of 10000)".
std::string FilledByReferenceNote(const network::SequenceSet& sequences) {
  const std::size_t columns = network::ComparedColumns(sequences.rows);
  // Multiplying as doubles avoids integer overflow for large alignments; the zero test below also
  // keeps the percentage from dividing by zero.
  const double cells = static_cast<double>(columns) * static_cast<double>(sequences.rows.size());
  const std::size_t filled = network::CellsFilledByReference(sequences.rows);
  if (cells == 0 || static_cast<double>(filled) <= kFilledNoteShare * cells) return "";
  std::array<char, 16> share{};
  const int length = std::snprintf(share.data(), share.size(), "%.1f",
                                   100.0 * static_cast<double>(filled) / cells);
  return std::string(share.data(), length > 0 ? static_cast<std::size_t>(length) : 0) +
         " % of the cells compared (" + std::to_string(filled) + " of " +
         std::to_string(static_cast<std::uint64_t>(cells)) +
         ") are gaps or N that stand for the reference's base; --missing complete (only the "
         "columns where every sequence holds a base) or --missing pairwise (each pair over the "
         "columns where both hold one) leaves them out instead";
}

void AddTraitsOptions(CLI::App& app, SampleChoices& choices, const std::string& group) {
  CLI::Option* traits = app.add_option("--traits", choices.traits,
                                       "a table of the samples' groups: a header, the sample names "
                                       "in the first column and one "
                                       "or more group columns, TSV or CSV (default: the "
                                       "alignment's NEXUS TRAITS block, if any)")
                            ->option_text("FILE");
  // CLI11 rejects --trait without --traits, since the column is looked up in that table.
  // --group-order has no such tie, because the groups may come from the alignment's own TRAITS
  // block.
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

// Adds up the group counts of the members merged into each row. A row whose counts are {2, 0, 1}
// yields the shares (0, 2) and (2, 1): groups without a member are left out and the rest stay in
// group order.
std::vector<std::vector<network::GroupShare>> RowGroupShares(const SampleInput& sample) {
  const groups::Grouping& grouping = sample.grouping;
  std::vector<std::vector<network::GroupShare>> rows;
  rows.reserve(sample.sequences.names.size());
  // Runs on across the rows, because memberCounts is one flat list in the order of the names. With
  // rows {a, b} and {c}, members 0 and 1 belong to the first row and 2 to the second. The grouping
  // must therefore come from these same names; too short a list makes at() throw.
  std::size_t member = 0;
  for (const auto& names : sample.sequences.names) {
    std::vector<std::uint64_t> counts(grouping.groups.size(), 0);
    for (std::size_t m = 0; m < names.size(); ++m, ++member) {
      for (const groups::GroupCount& count : grouping.memberCounts.at(member)) {
        counts.at(count.group) += count.count;
      }
    }
    std::vector<network::GroupShare> shares;
    for (std::size_t g = 0; g < counts.size(); ++g) {
      if (counts[g] > 0) shares.emplace_back(g, counts[g]);
    }
    rows.push_back(std::move(shares));
  }
  return rows;
}

std::variant<SampleInput, int> ReadSampleInput(const SampleChoices& choices,
                                               const std::string& command, std::ostream& err) {
  const std::string prefix = command + ": ";
  const std::string& input = choices.input;
  // Reports the misuse itself and returns true, so each caller only has to return the usage code.
  const auto alignmentOptionsGiven = [&] {
    if (choices.alignment.AllDefault()) return false;
    err << prefix
        << "--reference, --reference-gaps, --ambiguous and --input-format apply to alignments; "
        << Quoted(input) << " is a sequence file, read as the programs read it\n";
    return true;
  };
  // The extension alone settles this case, so the usage fault is reported before the file is
  // opened.
  if (HasSequenceFileExtension(input) && alignmentOptionsGiven()) return kExitUsage;
  SampleInput sample;
  // A file that cannot be read goes to vek's one catch ladder.
  const InputText bytes(input);
  const bool chr = IsSequenceFile(input, choices.alignment, bytes.text());
  // Without the extension only the contents can tell, so the same check waits until the bytes have
  // been examined. Names with the extension were dealt with above.
  if (chr && !HasSequenceFileExtension(input) && alignmentOptionsGiven()) return kExitUsage;
  // Faults of the sequences go to vek's one catch ladder. The bytes are
  // read again only for a NEXUS file's TRAITS block below.
  LoadedSequences loaded =
      LoadSequences(input, choices.alignment, choices.missing, command, bytes, chr);
  sample.sequences = std::move(loaded.sequences);
  sample.sequenceFile = chr;
  sample.merged = loaded.merged;
  sample.incompleteColumns = loaded.incompleteColumns;
  for (const std::string& note : loaded.notes) sample.notes.emplace_back(input + ": ").append(note);
  // Only this rule lets the reference's base stand in for gaps and N; the others leave those
  // positions out, so there is nothing to report.
  if (choices.missing == network::MissingRule::kReference) {
    if (std::string note = FilledByReferenceNote(sample.sequences); !note.empty()) {
      sample.notes.emplace_back(input + ": ").append(note);
    }
  }
  sample.files.push_back(input);
  if (chr) sample.files.push_back(network::NamesPathFor(input));
  // Covers both reading the traits and assigning the groups, so a TraitsError from either ends as
  // bad input with the command's prefix.
  try {
    std::optional<groups::TraitTable> table;
    // A table given with --traits takes precedence: the NEXUS block is then not even looked for.
    // If neither source yields a table, the samples stay ungrouped.
    if (!choices.traits.empty()) {
      table = groups::ReadTraitsTable(ReadSmallFile(choices.traits), choices.traits, choices.trait);
      sample.files.push_back(choices.traits);
    } else if (loaded.format == "nexus") {
      table = groups::FindTraitsBlock(bytes.text(), input, TextPass(bytes));
    }
    if (table) {
      // Groups are assigned first and reordered afterwards, so --group-order acts on the groups
      // the table gave these samples.
      sample.grouping = groups::InGroupOrder(groups::AssignGroups(*table, sample.sequences.names),
                                             choices.groupOrder, "--group-order");
      sample.notes.insert(sample.notes.end(), table->notes.begin(), table->notes.end());
      sample.notes.insert(sample.notes.end(), sample.grouping.notes.begin(),
                          sample.grouping.notes.end());
    } else {
      // An order with no groups to apply it to is a usage fault, not something to ignore silently.
      if (!choices.groupOrder.empty()) {
        err << prefix << "--group-order orders groups, and " << Quoted(input)
            << " has none: give them with --traits or a NEXUS TRAITS block\n";
        return kExitUsage;
      }
      sample.grouping = groups::Ungrouped(sample.sequences.names);
    }
  } catch (const groups::TraitsError& error) {
    err << prefix << error.what() << "\n";
    return kExitBadInput;
  }
  return sample;
}

}  // namespace vek::cli
