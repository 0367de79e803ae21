#include "samples/sequence_input.h"

#include "alignment/complete_columns.h"
#include "alignment/format.h"
#include "alignment/import_policy.h"
#include "alignment/read_alignment.h"
#include "base/beside_path.h"
#include "base/located_error.h"
#include "base/memory_limit.h"
#include "base/whole_file.h"
#include "groups/haplotypes.h"
#include "network/input/chr_reader.h"
#include "network/input/collapse.h"
#include "sequences/reference_rule.h"

namespace vek::samples {

bool IsSequenceFile(const std::string& input, const AlignmentChoices& choices,
                    std::string_view text) {
  return HasSequenceFileExtension(input) ||
         (choices.format.kind == alignment::FormatKind::kAuto &&
          alignment::DetectFormat(text) == alignment::FormatKind::kAuto);
}

namespace {

/// A sequence file's rows cut down to the columns where every row holds a
/// base, as the import policy cuts an alignment's.
void KeepCompleteColumns(const std::string& input, LoadedSequences& loaded) {
  std::vector<std::string>& rows = loaded.sequences.rows;
  const std::vector<std::size_t> complete = alignment::CompleteColumns(rows);
  const std::size_t columns = ComparedColumns(rows);
  std::vector<long> dropped;
  for (const std::size_t c : alignment::ColumnsLeftOut(complete, columns))
    dropped.push_back(static_cast<long>(c) + 1);
  loaded.incompleteColumns = dropped.size();
  loaded.notes.push_back(alignment::CompleteDeletionNote(columns, dropped));
  if (complete.empty()) {
    throw LocatedError(Location{input, 0, 0, ""},
                       "no column is left to compare: every column holds a gap, N, ? or an "
                       "ambiguity code in some sequence (--missing complete keeps only the "
                       "columns where every sequence holds a base)");
  }
  alignment::KeepColumns(rows, complete);
  // Each column kept keeps its position in the file.
  std::vector<long> sites;
  sites.reserve(complete.size());
  for (const std::size_t c : complete) sites.push_back(loaded.sequences.Site(c));
  loaded.sequences.sites = std::move(sites);
}

/// Under the pairwise rule, the sequences merged into their haplotypes:
/// never two that differ where both hold a base.
void MergePairwiseHaplotypes(const std::string& input, LoadedSequences& loaded) {
  network::SequenceSet& sequences = loaded.sequences;
  const groups::HaplotypeTable table = groups::FindHaplotypes(
      sequences, network::MissingRule::kPairwise, groups::Ungrouped(sequences.names));
  if (std::string note = groups::MultipleFitNote(table); !note.empty()) {
    loaded.notes.push_back(std::move(note));
  }
  const std::size_t merged = sequences.rows.size() - table.haplotypes.size();
  loaded.merged += merged;
  if (merged > 0) {
    loaded.notes.push_back("merged " + std::to_string(merged) +
                           (merged == 1 ? " sequence" : " sequences") +
                           " into the haplotypes of --missing pairwise (no two members differ "
                           "where both hold a base); each haplotype is written as its first "
                           "sequence without a missing cell, where it has one");
  }
  sequences = groups::MergedHaplotypes(sequences, table);
  if (sequences.rows.size() < 2) {
    throw LocatedError(Location{input, 0, 0, ""},
                       "all sequences are one haplotype under --missing pairwise; nothing is "
                       "left to compare");
  }
}

}  // namespace

LoadedSequences LoadSequences(const std::string& input, const AlignmentChoices& choices,
                              network::MissingRule rule, const std::string& target,
                              const InputText& text, bool chr) {
  LoadedSequences loaded;
  const bool pairwiseCollapse = choices.collapse && rule == network::MissingRule::kPairwise;
  if (chr) {
    try {
      loaded.sequences = network::ChrSequences(text.text(), input, TextPass(text));
    } catch (const LocatedError& error) {
      if (HasSequenceFileExtension(input) || error.file() != input) throw;
      throw LocatedError(error.where(),
                         std::string(error.what()) +
                             " (read as a sequence file: it begins no FASTA, NEXUS or PHYLIP "
                             "alignment)",
                         error.fault());
    }
    if (std::string note = network::UnequalLengthsNote(loaded.sequences.rows); !note.empty()) {
      loaded.notes.push_back(std::move(note));
    }
    if (rule == network::MissingRule::kComplete) KeepCompleteColumns(input, loaded);
    if (pairwiseCollapse) {
      MergePairwiseHaplotypes(input, loaded);
    } else if (choices.collapse) {
      loaded.sequences = network::CollapseIdentical(loaded.sequences, loaded.merged);
      if (loaded.sequences.rows.size() < 2) {
        throw LocatedError(Location{input, 0, 0, ""},
                           "all sequences are identical; nothing is left to compare");
      }
    }
    return loaded;
  }

  // Identical sequences keep their rows, joined by links of length 0, unless
  // merging is asked for.
  alignment::ImportOptions options = ImportOptionsFor(choices, alignment::Identical::kKeep);
  options.target = target;
  if (rule == network::MissingRule::kComplete)
    options.missing = alignment::MissingColumns::kComplete;
  if (pairwiseCollapse) options.identical = alignment::Identical::kKeep;
  try {
    alignment::Alignment read =
        alignment::ReadAlignment(text.text(), choices.format, choices.name, TextPass(text));
    for (const std::string& warning : read.warnings) loaded.notes.push_back(warning);
    loaded.format = read.format;
    // The residues go as the rows are made.
    alignment::ImportResult result = alignment::ImportAlignment(std::move(read), options);
    for (const std::string& note : result.notes) loaded.notes.push_back(note);
    for (const auto& names : result.names) loaded.merged += names.size() - 1;
    loaded.sequences.rows = std::move(result.rows);
    loaded.sequences.names = std::move(result.names);
    if (result.sitesChanged) loaded.sequences.sites = std::move(result.sites);
    loaded.incompleteColumns = result.incompleteColumns;
  } catch (const LocatedError& error) {
    // Every sequence identical to the reference merges to one row: that
    // too is told here.
    throw error.InFile(input);
  }
  if (pairwiseCollapse) MergePairwiseHaplotypes(input, loaded);
  return loaded;
}

}  // namespace vek::samples
