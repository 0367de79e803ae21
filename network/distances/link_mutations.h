#pragma once
// The mutations along a link: the columns where its two ends differ, with
// the base on each side, as a person and a reviewer read them ("A12G": A at
// the first end, G at the second, at position 12 of the input).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "network/distances/encoded_sequences.h"
#include "network/input/sequence_set.h"

namespace vek::network {

struct Mutation {
  std::size_t column = 0;  ///< 0-based, over the compared columns
  char from = 0;           ///< the base at the link's first end
  char to = 0;             ///< the base at its second end
};

/// Where rows `a` and `b` (0-based) of `sequences` differ as `rule`
/// compares them, in column order, over the compared columns (1 .. the
/// shortest row's length): under kReference a '-' or 'N' outside the
/// reference as the reference's base; under kPairwise only the columns where
/// both hold A, C, G or T (U as T).
std::vector<Mutation> RowMutations(const SequenceSet& sequences, std::size_t a, std::size_t b,
                                   MissingRule rule);
/// The same over the first `columns` columns: ComparedColumns of the rows,
/// found once for the many links of a network (it reads every row).
std::vector<Mutation> RowMutations(const SequenceSet& sequences, std::size_t a, std::size_t b,
                                   MissingRule rule, std::size_t columns);

/// RowMutations(sequences, a, b, rule) of the rows `encoded` encodes,
/// under the rule they were encoded by, found from the encoding alone (the
/// rows may be gone): the columns it leaves out are those where no two rows
/// differ.
std::vector<Mutation> EncodedMutations(const EncodedSequences& encoded, std::size_t a,
                                       std::size_t b);

/// Where two sequences of one network's nodes differ, compared as they are
/// (upper case), over the shorter one's length.
std::vector<Mutation> SequenceMutations(std::string_view a, std::string_view b);

/// "A12G" for each mutation, the position the input's (SequenceSet::Site),
/// separated by `separator`.
std::string MutationText(const SequenceSet& sequences, const std::vector<Mutation>& mutations,
                         std::string_view separator);

}  // namespace vek::network
