#pragma once
// What the tests of the alignment readers share: an alignment's rows as
// (name, residues) pairs, and the AlignmentError a reading throws.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "alignment/alignment.h"

namespace vek::test {

/// An alignment's sequences as (name, residues), in their order.
using AlignmentRows = std::vector<std::pair<std::string, std::string>>;

inline AlignmentRows RowsOf(const alignment::Alignment& alignment) {
  AlignmentRows rows;
  for (const alignment::Sequence& s : alignment.sequences) rows.emplace_back(s.name, s.residues);
  return rows;
}

/// Runs `read`, expecting an AlignmentError, and returns it.
template <typename Read>
alignment::AlignmentError ErrorOf(Read read) {
  try {
    read();
  } catch (const alignment::AlignmentError& error) {
    return error;
  }
  ADD_FAILURE() << "no error";
  return alignment::AlignmentError("");
}

}  // namespace vek::test
