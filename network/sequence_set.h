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
};

/// Names "1", "2", ... for sequences without names.
std::vector<std::vector<std::string>> NumberedNames(std::size_t count);

}  // namespace vek::network
