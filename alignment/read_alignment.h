#pragma once
// Reading an alignment of any supported format from its text.

#include <string_view>

#include "alignment/alignment.h"
#include "alignment/format.h"
#include "base/whole_file.h"

namespace vek::alignment {

/// Which part of a name is kept: all of it (blanks at either end left out)
/// or its first word, up to the first blank (FASTA headers often carry a
/// description after the name).
enum class NameRule { kWhole, kFirstWord };

/// Reads `text` in `format`; FormatKind::kAuto recognises the format from
/// the text (DetectFormat). The text passes the guard first (guard.h): a
/// byte-order mark is passed over, hostile bytes and counts are refused.
/// The residues come back upper case, checked to be bases, IUPAC codes, N,
/// '?' or '-'; the names (after `names`) are checked by CheckNames. Each
/// pass over the text (the guard's, the reader's) is a copy of `pass`:
/// given an InputText's, they let go of its pages behind them. Throws
/// AlignmentError.
Alignment ReadAlignment(std::string_view text, const Format& format,
                        NameRule names = NameRule::kWhole, const TextPass& pass = {});

}  // namespace vek::alignment
