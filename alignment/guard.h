#pragma once
// The guard in front of every alignment reader: one pass over the bytes
// before any reader (or the NEXUS Class Library) sees them.
//
// - A UTF-8 byte-order mark at the start is passed over.
// - NUL and control bytes other than tab, CR and LF are refused everywhere.
// - Bytes from 0x80 on are refused outside names and NEXUS comments: in
//   FASTA outside the `>` lines (CheckBytes); in NEXUS outside comments,
//   quoted words, TAXLABELS and the first word of a MATRIX line
//   (PrepareNexus, which quotes such an unquoted name for the library); in
//   PHYLIP, CLUSTAL, Stockholm and MSF the readers refuse them among
//   residues. Wherever they are let through they must be UTF-8, in the
//   lines a reader passes over (markup, headers, conservation lines) and
//   NEXUS comments and quoted words too; only the NEXUS blocks passed over,
//   which the library never sees, are not read at all.
// - Names must be valid UTF-8 and not empty (CheckNames).
// - Declared counts (NTAX, NCHAR, the PHYLIP header) must fit in the file.
// - A NEXUS text keeps only its TAXA, DATA and CHARACTERS blocks for the
//   library; other blocks are blanked out, lines and columns kept.
// Places are told as lines (a line ends with LF, CR LF or CR alone) and
// columns (bytes from 1, the mark not counted).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "alignment/alignment.h"
#include "alignment/format.h"
#include "base/whole_file.h"

namespace vek::alignment {

/// The text without a leading UTF-8 byte-order mark.
std::string_view WithoutByteOrderMark(std::string_view text);

/// Refuses control bytes, and in FASTA the bytes from 0x80 on outside the
/// `>` lines. `text` is without its mark; `pass` is told of each line end.
/// Throws AlignmentError with line and column.
void CheckBytes(std::string_view text, FormatKind kind, TextPass pass = {});

/// Refuses a text that is not UTF-8, naming the line and column of the
/// first byte that is not. Throws AlignmentError.
void CheckUtf8(std::string_view text);

/// Refuses `count` rows of `length` sites when a file of `bytes` bytes cannot
/// hold them (each site takes a byte at least), before anything is
/// allocated for them. `what` names the declaration in the message.
void CheckDeclaredSize(std::size_t count, std::size_t length, std::size_t bytes,
                       const std::string& what, long line, long column);

/// What of a NEXUS text goes to the library.
struct NexusForLibrary {
  /// The text with LF line ends, the blocks other than TAXA, DATA and
  /// CHARACTERS blanked out (lines unchanged; columns too, but after an
  /// added quote or GAP=- on the same line).
  std::string text;
  /// Blocks passed over that could not be read (no END), GAP=- added.
  std::vector<std::string> notes;
  /// The first row of the first DATA or CHARACTERS block's MATRIX.
  MatrixRow firstRow;
};

/// Prepares a NEXUS text (bytes checked by CheckBytes, without its mark) for
/// the library: refuses NTAX and NCHAR beyond what the file holds, a
/// DIMENSIONS command after the MATRIX of its block, a quoted word beginning
/// with ( or { in a MATRIX and bytes from 0x80 on outside names and
/// comments; adds GAP=- to a FORMAT whose MATRIX holds `-` without it, with
/// a note. `pass` is told how far the copy and the words have got. Throws
/// AlignmentError.
NexusForLibrary PrepareNexus(std::string_view text, const TextPass& pass = {});

/// Refuses the name of sequence `index` (from 0) when it is not valid UTF-8,
/// at its line.
void CheckNameIsUtf8(const Alignment& alignment, std::size_t index);

/// Refuses an empty name, a name that is not valid UTF-8 and two names that
/// are one under NormalisedName (naming both lines). Linear in the names.
void CheckNames(const Alignment& alignment);

}  // namespace vek::alignment
