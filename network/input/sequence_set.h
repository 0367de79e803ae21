#pragma once
// The sequences a network is computed over: one row of characters per
// sequence, the reference first, with the names each sequence stands for.

#include <string>
#include <vector>

namespace vek::network {

/// Rows as a sequence file holds them (upper case; in rows 2 and up a '-' or
/// an 'N' may stand for the reference's base, as the distance rule decides).
/// names[k] holds every name of sequence k + 1: one, or the members of a
/// group of identical sequences merged into one. Columns 1 .. the length of
/// the shortest row are compared.
struct SequenceSet {
  std::vector<std::string> rows;
  std::vector<std::vector<std::string>> names;
  /// For each column its position in the input, from 1, where columns were
  /// left out on the way in; empty: column k is position k.
  std::vector<long> sites{};

  /// The input's position of column `column` (0-based).
  [[nodiscard]] long Site(std::size_t column) const {
    return column < sites.size() ? sites[column] : static_cast<long>(column) + 1;
  }
};

/// Names "1", "2", ... for sequences without names.
std::vector<std::vector<std::string>> NumberedNames(std::size_t count);

}  // namespace vek::network
