#pragma once
// What `vek stats`, `vek haplotypes` and `vek network` read: the sequences,
// brought in as `vek network` brings them in (an alignment through the
// import policy, or a sequence file ending in .chr with its names), the
// distance rule, and the samples' groups from a traits table or the
// alignment's NEXUS TRAITS block.

#include <cstddef>
#include <string>
#include <vector>

#include "groups/sample_groups.h"
#include "network/distances/encoded_sequences.h"
#include "network/input/sequence_set.h"
#include "network_reports/picture_groups.h"
#include "samples/alignment_choices.h"

namespace vek::samples {

/// The choices as given on the command line.
struct SampleChoices {
  std::string input;
  network::MissingRule missing = network::MissingRule::kReference;
  std::string traits;  ///< the traits table; empty: none
  std::string trait;   ///< its group column; empty: the first
  /// The groups' order (--group-order): these first, the rest after them.
  std::vector<std::string> groupOrder;
  AlignmentChoices alignment;
};

/// Under the reference rule, the share of cells above which a note says how
/// many gaps and Ns stand for the reference's base.
inline constexpr double kFilledNoteShare = 0.05;

/// The note for `sequences` under the reference rule when the gaps and Ns
/// that stand for the reference's base are more than kFilledNoteShare of
/// the cells compared; empty otherwise.
std::string FilledByReferenceNote(const network::SequenceSet& sequences);

struct SampleInput {
  network::SequenceSet sequences;
  groups::Grouping grouping;
  /// The files read, which no output may replace.
  std::vector<std::string> files;
  /// What the user should know, each a whole line without its prefix.
  std::vector<std::string> notes;
  bool sequenceFile = false;  ///< read as a sequence file, not an alignment
  std::size_t merged = 0;     ///< rows merged into others
  /// Under --missing complete, the columns left out for a missing cell.
  std::size_t incompleteColumns = 0;
};

/// The samples of each row of `sample` per group, as the grouping counts
/// its members: row k's entry sums the counts of row k's members.
std::vector<std::vector<network::GroupShare>> RowGroupShares(const SampleInput& sample);

/// The misuses of `choices` that show before the input is read: the
/// alignment options given for an input whose name makes it a sequence file.
std::vector<std::string> SampleMisuses(const SampleChoices& choices);

/// Reads the sequences and their groups for `command` ("vek stats", named
/// in the import policy's messages), once SampleMisuses has found nothing.
/// Throws LocatedError: the input's faults, and as usage faults the
/// alignment options given for a sequence file and --group-order without
/// groups.
SampleInput ReadSampleInput(const SampleChoices& choices, const std::string& command);

}  // namespace vek::samples
