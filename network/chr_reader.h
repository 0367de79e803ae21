#pragma once
// Sequence files (.chr) read by the strict rules of the two programs, without
// their limits on sequences and positions, and the names file beside them.

#include <string>
#include <string_view>
#include <vector>

#include "network/sequence_set.h"

namespace vek::network {

/// The rows of a sequence file's bytes: letters (upper-cased) and '-' only,
/// a carriage return ends a line and the byte after it is passed over, empty
/// lines are passed over, no '-' in the reference. Rows are kept as read.
/// Throws InputError naming `file`, the line and the column of the first
/// fault; fewer than two sequences is a fault.
std::vector<std::string> ParseChrRows(std::string_view bytes, const std::string& file);

/// The names file's lines: line k holds the names of sequence k separated by
/// tabs; lines end with LF or CR LF. Throws InputError when a line holds no
/// name or the count of lines is not `sequenceCount`.
std::vector<std::vector<std::string>> ParseNames(std::string_view bytes, std::size_t sequenceCount,
                                                 const std::string& file);

/// The name of the names file that goes with a sequence file: `.chr` at the
/// end replaced by `.names`, else `.names` appended.
std::string NamesPathFor(const std::string& chrPath);

/// Reads the sequence file `path` and its names file when there is one,
/// else numbers the sequences 1, 2, ... Throws InputError.
SequenceSet ReadChrFile(const std::string& path);

/// The whole file as bytes. Throws InputError naming it.
std::string ReadWholeFile(const std::string& path);

}  // namespace vek::network
