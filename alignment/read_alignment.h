#pragma once
// Reading an alignment of any supported format from its text.

#include <string_view>

#include "alignment/alignment.h"
#include "alignment/format.h"

namespace vek::alignment {

/// Reads `text` in `format`; FormatKind::kAuto recognises the format from
/// the text (DetectFormat). The residues come back upper case, checked to be
/// bases, IUPAC codes, N, '?' or '-'. Throws AlignmentError.
Alignment ReadAlignment(std::string_view text, const Format& format);

}  // namespace vek::alignment
