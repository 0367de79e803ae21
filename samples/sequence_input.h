#pragma once
// Bringing in the sequences to compare, as `vek network`, `vek stats` and
// `vek haplotypes` do: an alignment through the import policy (identical
// sequences kept apart unless --collapse), or a sequence file read as the
// programs read it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/whole_file.h"
#include "network/distances/encoded_sequences.h"
#include "network/input/sequence_set.h"
#include "samples/alignment_choices.h"

namespace vek::samples {

struct LoadedSequences {
  network::SequenceSet sequences;
  std::vector<std::string> notes;  ///< without the file's name
  std::size_t merged = 0;          ///< rows merged into others
  std::string format;              ///< the alignment's format; empty for a sequence file
  /// Under kComplete, the columns left out for a missing cell.
  std::size_t incompleteColumns = 0;
};

/// Whether `input`, whose bytes are `text`, is read as a sequence file: its
/// name ends in .chr (in any letter case), or, with the input format left to
/// be recognised, it begins no alignment (vek import's output under any
/// other name).
bool IsSequenceFile(const std::string& input, const AlignmentChoices& choices,
                    std::string_view text);

/// `input`'s bytes, `text`, as the sequences to compare under `rule`
/// (kComplete keeps only the columns where every sequence holds a base;
/// --collapse merges by the rule's own identity); `target` names the
/// command in the import policy's messages. The reader's passes let go of
/// the pages of `text` behind them, so that the text is not held beside
/// the rows. Throws LocatedError.
LoadedSequences LoadSequences(const std::string& input, const AlignmentChoices& choices,
                              network::MissingRule rule, const std::string& target,
                              const InputText& text, bool chr);

}  // namespace vek::samples
