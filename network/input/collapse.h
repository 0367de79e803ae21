#pragma once
// Merging identical sequences into one, as `vek import --collapse` does.

#include <cstddef>

#include "network/input/sequence_set.h"

namespace vek::network {

/// Groups the rows without a difference over the compared columns (in every
/// row but the first, '-' and 'N' standing for the reference's base) and
/// keeps the first row of each group, in the order of the groups' first
/// rows, with every name of the group. `merged` is set to the rows left out.
SequenceSet CollapseIdentical(const SequenceSet& sequences, std::size_t& merged);

}  // namespace vek::network
