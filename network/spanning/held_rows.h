#pragma once
// The rows a process of a job holds for one job of its share (rank_plan.h):
// copies of at most two blocks of the sequences, and under the pairwise rule
// their known columns, sent by process 0 in pieces of a few megabytes, of
// which each process keeps the parts of its blocks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "network/distances/comparable_pairs.h"
#include "network/distances/encoded_sequences.h"

namespace vek::network {

class LinkExchange;

/// Rows [begin, end) of the sequences.
struct RowRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
};

/// Where held rows stand among all: held row k is row first.begin + k
/// while k < first.size(), then row second.begin + k - first.size().
struct HeldPlace {
  RowRange first;
  RowRange second;
  std::uint32_t Row(std::size_t k) const {
    return static_cast<std::uint32_t>(k < first.size() ? first.begin + k
                                                       : second.begin + (k - first.size()));
  }
};

struct HeldRows {
  EncodedSequences sequences;
  std::optional<ComparablePairs> pairs;
  HeldPlace place;
};

/// What every process knows of the rows before they are shared.
struct SharedRowsLayout {
  std::uint64_t count = 0;
  EncodedLayout encoded;
  /// Words of a row's known columns; 0: no pairs.
  std::uint64_t pairWords = 0;
};

/// Process 0's rows, which it shares.
struct RowSource {
  const EncodedSequences& sequences;
  const ComparablePairs* pairs;
};

/// Every process calls it alike: process 0 gives `source` (null elsewhere),
/// and each process gets the rows `place` says. With `failure` not empty, or
/// where they do not fit in memory (`failure` then says so), the process
/// takes part all the same and holds nothing.
std::optional<HeldRows> ShareRows(LinkExchange& exchange, const SharedRowsLayout& layout,
                                  const RowSource* source, const HeldPlace& place,
                                  std::string& failure);

}  // namespace vek::network
