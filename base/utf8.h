#pragma once
// UTF-8 as the writers and readers check it: one decoder of a sequence's
// length, with the boundaries of the encoding (no overlong form, no
// surrogate, nothing above U+10FFFF).

#include <cstddef>
#include <string_view>

namespace vek {

/// The length of the well-formed UTF-8 sequence at the start of `text`: 1
/// for an ASCII byte, 2 to 4 for a longer one; 0 when `text` is empty or
/// begins with no well-formed sequence (a stray continuation byte, an
/// overlong form, a surrogate, a code point above U+10FFFF, a truncated
/// sequence).
std::size_t Utf8Length(std::string_view text);

/// The length of the longest well-formed UTF-8 prefix of `text`: where the
/// first byte that begins no well-formed sequence is, or text.size() when
/// there is none.
std::size_t Utf8PrefixLength(std::string_view text);

/// Whether all of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace vek
