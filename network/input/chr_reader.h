#pragma once
// Sequence files (.chr) read by the strict rules of the two programs, without
// their limits on sequences and positions, and the names file beside them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/whole_file.h"
#include "network/input/sequence_set.h"
#include "sequences/sequence_reading.h"

namespace vek::network {

/// The rows of a sequence file's bytes, read through the programs' own
/// reading (sequences/sequence_reading.h) by the strict rules without their
/// limits: letters (upper-cased) and '-' only; a carriage return ends a
/// line, with a line feed or a second carriage return right after it; empty
/// lines are passed over; no '-' in the reference. Rows are kept as read,
/// '-' and 'N' in them, whatever their lengths: the distances compare the
/// positions up to the shortest row, as the programs do. Throws InputError
/// at the first fault, naming `file`, the line (every line end counted, as
/// an editor counts) and the column, and in its message the sequence (as
/// VEK6WIN numbers it, empty lines not counted); fewer than two sequences
/// is a fault. `blockSize` only sets how the bytes are handed over; `pass`
/// is told of each block handed over.
std::vector<std::string> ParseChrRows(std::string_view bytes, const std::string& file,
                                      std::size_t blockSize = kSequenceBlockSize,
                                      TextPass pass = {});

/// A note when the rows differ in length: only the positions up to the
/// shortest row are compared. Empty when they are all as long.
std::string UnequalLengthsNote(const std::vector<std::string>& rows);

/// The names file's lines: line k holds the names of sequence k separated by
/// tabs; lines end with LF or CR LF. Throws InputError when a line holds no
/// name or the count of lines is not `sequenceCount`, and for what the
/// alignment's names may not hold: control bytes other than tab, CR and
/// LF, a name that is not UTF-8, two names alike (alignment::CheckNames).
std::vector<std::vector<std::string>> ParseNames(std::string_view bytes, std::size_t sequenceCount,
                                                 const std::string& file);

/// The name of the names file that goes with a sequence file, by the rule
/// vek import writes it by (base/beside_path.h).
std::string NamesPathFor(const std::string& chrPath);

/// The sequences of the sequence file `path`, whose bytes are `bytes`, with
/// the names of its names file when there is one, else numbered 1, 2, ...
/// The rows are read as ParseChrRows reads them, with `pass`. Throws
/// InputError.
SequenceSet ChrSequences(std::string_view bytes, const std::string& path,
                         const TextPass& pass = {});

/// Reads the sequence file `path` whole, then as ChrSequences. Throws
/// InputError.
SequenceSet ReadChrFile(const std::string& path);

}  // namespace vek::network
