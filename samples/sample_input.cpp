#include "samples/sample_input.h"

#include <array>
#include <cstdio>
#include <optional>

#include "base/beside_path.h"
#include "base/located_error.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "groups/nexus_traits.h"
#include "groups/traits_table.h"
#include "network/input/chr_reader.h"
#include "samples/sequence_input.h"
#include "sequences/reference_rule.h"

namespace vek::samples {

std::string FilledByReferenceNote(const network::SequenceSet& sequences) {
  const std::size_t columns = ComparedColumns(sequences.rows);
  const double cells = static_cast<double>(columns) * static_cast<double>(sequences.rows.size());
  const std::size_t filled = CellsFilledByReference(sequences.rows);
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

std::vector<std::vector<network::GroupShare>> RowGroupShares(const SampleInput& sample) {
  const groups::Grouping& grouping = sample.grouping;
  std::vector<std::vector<network::GroupShare>> rows;
  rows.reserve(sample.sequences.names.size());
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

namespace {

/// The misuse of the alignment options for `choices`' input read as a
/// sequence file; empty when none is given.
std::string AlignmentOptionsMisuse(const SampleChoices& choices) {
  if (choices.alignment.AllDefault()) return "";
  return "--reference, --reference-gaps, --ambiguous and --input-format apply to alignments; " +
         Quoted(choices.input) + " is a sequence file, read as the programs read it";
}

}  // namespace

std::vector<std::string> SampleMisuses(const SampleChoices& choices) {
  std::vector<std::string> misuses;
  if (HasSequenceFileExtension(choices.input)) {
    if (std::string misuse = AlignmentOptionsMisuse(choices); !misuse.empty()) {
      misuses.push_back(std::move(misuse));
    }
  }
  return misuses;
}

SampleInput ReadSampleInput(const SampleChoices& choices, const std::string& command) {
  const std::string& input = choices.input;
  SampleInput sample;
  const InputText bytes(input);
  const bool chr = IsSequenceFile(input, choices.alignment, bytes.text());
  if (std::string misuse = AlignmentOptionsMisuse(choices); chr && !misuse.empty()) {
    throw LocatedError(Location{}, misuse, Fault::kUsage);
  }
  // The readers' passes let go of the bytes behind them; a NEXUS file's
  // TRAITS block below is read again from the file.
  LoadedSequences loaded =
      LoadSequences(input, choices.alignment, choices.missing, command, bytes, chr);
  sample.sequences = std::move(loaded.sequences);
  sample.sequenceFile = chr;
  sample.merged = loaded.merged;
  sample.incompleteColumns = loaded.incompleteColumns;
  for (const std::string& note : loaded.notes) sample.notes.emplace_back(input + ": ").append(note);
  if (choices.missing == network::MissingRule::kReference) {
    if (std::string note = FilledByReferenceNote(sample.sequences); !note.empty()) {
      sample.notes.emplace_back(input + ": ").append(note);
    }
  }
  sample.files.push_back(input);
  if (chr) sample.files.push_back(network::NamesPathFor(input));
  std::optional<groups::TraitTable> table;
  if (!choices.traits.empty()) {
    table = groups::ReadTraitsTable(ReadSmallFile(choices.traits), choices.traits, choices.trait);
    sample.files.push_back(choices.traits);
  } else if (loaded.format == "nexus") {
    table = groups::FindTraitsBlock(bytes.text(), input, TextPass(bytes));
  }
  if (table) {
    sample.grouping = groups::InGroupOrder(groups::AssignGroups(*table, sample.sequences.names),
                                           choices.groupOrder, "--group-order");
    sample.notes.insert(sample.notes.end(), table->notes.begin(), table->notes.end());
    sample.notes.insert(sample.notes.end(), sample.grouping.notes.begin(),
                        sample.grouping.notes.end());
  } else {
    if (!choices.groupOrder.empty()) {
      throw LocatedError(Location{},
                         "--group-order orders groups, and " + Quoted(input) +
                             " has none: give them with --traits or a NEXUS TRAITS block",
                         Fault::kUsage);
    }
    sample.grouping = groups::Ungrouped(sample.sequences.names);
  }
  return sample;
}

}  // namespace vek::samples
