#pragma once
// Under the pairwise rule, the pairs of sequences that have no column where
// both hold a base: such a pair has no distance (its masked count of 0 says
// nothing), is never a link and never makes the two alike.
//
// Each row's known columns (A, C, G, T or U) over every compared column,
// invariant ones included, are a bit plane. A column known in many rows
// joins all of them at once, so only the rows unknown at the column known in
// the most rows are tested against the others, an AND of their planes that
// stops at the first shared bit.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vek::network {

class WorkerTeam;

/// Two sequences (0-based, a < b).
struct SequencePair {
  std::uint32_t a = 0;
  std::uint32_t b = 0;

  friend bool operator==(const SequencePair&, const SequencePair&) = default;
};

class ComparablePairs {
 public:
  /// How many of the pairs without a shared column are kept in firstPairs().
  static constexpr std::size_t kFirstPairs = 5;

  /// The known columns of `rows` over the shortest row's length.
  ComparablePairs(std::span<const std::string> rows, WorkerTeam& team);

  /// Rows whose planes (`words` words a row) and flags were found elsewhere,
  /// for Comparable alone.
  ComparablePairs(std::size_t words, std::vector<std::uint64_t> planes,
                  std::vector<std::uint8_t> flags);

  std::size_t count() const { return count_; }
  /// Words of a row's plane.
  std::size_t words() const { return words_; }
  /// Every row's plane, row after row, and its flag.
  std::span<const std::uint64_t> planes() const { return planes_; }
  std::span<const std::uint8_t> flags() const { return flagged_; }
  /// Whether rows a and b share a column where both hold a base.
  bool Comparable(std::size_t a, std::size_t b) const;
  /// Whether row k lacks a shared column with some other row.
  bool Flagged(std::size_t k) const { return flagged_[k] != 0; }
  /// The pairs without a shared column.
  std::uint64_t uncomparable() const { return uncomparable_; }
  /// The first of them (at most kFirstPairs), by a, then b.
  const std::vector<SequencePair>& firstPairs() const { return firstPairs_; }
  /// The rows without a single known column (0-based, ascending).
  const std::vector<std::uint32_t>& empty() const { return empty_; }
  /// A row known at the column known in the most rows (count() if none).
  std::size_t core() const { return core_; }
  /// The smallest row that no chain of comparable pairs joins to core(),
  /// else count().
  std::size_t unjoined() const { return unjoined_; }

  /// The rows `keep`, in that order, with their planes and flags as here
  /// (the counts and pairs stay those of the whole set).
  ComparablePairs Subset(std::span<const std::uint32_t> keep) const;

 private:
  ComparablePairs() = default;
  const std::uint64_t* Plane(std::size_t k) const { return planes_.data() + k * words_; }

  // The constructor's phases.
  /// The planes of the first `columns` columns; the column known in the most
  /// rows (`columns` when there is none).
  std::size_t FillPlanes(std::span<const std::string> rows, std::size_t columns, WorkerTeam& team);
  /// The rows unknown at column `best` (`outside`, and in order), every
  /// pair without a shared column has one of them; the core and the empty
  /// rows.
  std::vector<std::uint32_t> RowsOutside(std::size_t best, std::size_t columns,
                                         std::vector<std::uint8_t>& outside);
  /// The pairs without a shared column: each row of `others` against every
  /// row, a pair of two outside rows once.
  void FindUncomparable(const std::vector<std::uint32_t>& others,
                        const std::vector<std::uint8_t>& outside, WorkerTeam& team);
  /// The first row that no chain of comparable pairs joins to the core.
  void FindUnjoined(const std::vector<std::uint32_t>& others,
                    const std::vector<std::uint8_t>& outside);

  std::size_t count_ = 0;
  std::size_t words_ = 0;
  std::vector<std::uint64_t> planes_;
  std::vector<std::uint8_t> flagged_;
  std::uint64_t uncomparable_ = 0;
  std::vector<SequencePair> firstPairs_;
  std::vector<std::uint32_t> empty_;
  std::size_t core_ = 0;
  std::size_t unjoined_ = 0;
};

}  // namespace vek::network
