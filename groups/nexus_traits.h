#pragma once
// The TRAITS block of a NEXUS file, as desktop haplotype-network programs
// read it: the groups' labels and, per taxon, how many samples of each
// group it stands for.
//
//   BEGIN TRAITS;
//     Dimensions NTraits=2;
//     Format labels=yes missing=? separator=Comma;
//     TraitLabels Lake River;
//     Matrix
//       seq1 3,0
//       'seq 2' 1,2
//     ;
//   END;
//
// Words are compared in any letter case; names may be quoted ('...', with
// '' for a quote inside), and outside quotes an underscore stands for a
// blank; [comments] are passed over. The values of a row
// are separated by commas or blanks; the missing symbol counts 0.

#include <optional>
#include <string>
#include <string_view>

#include "base/whole_file.h"
#include "groups/sample_groups.h"

namespace vek::groups {

/// Reads the block's text: its commands from the one after BEGIN TRAITS;
/// up to END; (either may be left out). `firstLine` is the line of the
/// file the text begins on, for messages. Throws TraitsError for a missing
/// MATRIX, counts that are not whole numbers, a row short of values, a
/// count of labels other than NTRAITS, a name listed twice or an unclosed
/// quote or comment.
TraitTable ReadTraitsBlock(std::string_view block, const std::string& file, long firstLine = 1);

/// The TRAITS block of the NEXUS text `text`, when it has one; `pass` is
/// told how far the search has got.
std::optional<TraitTable> FindTraitsBlock(std::string_view text, const std::string& file,
                                          TextPass pass = {});

}  // namespace vek::groups
