#pragma once
// Fast scans over the bytes of a sequence line, for the long stretches the
// reader only classes and counts: the characters of a line beyond the
// positions it stores.

#include <cstddef>

namespace vek {

/// How many of the first `size` bytes, from the start, are letters ('A' to
/// 'Z', 'a' to 'z'), or '-' as well when `gapsAllowed`: the length of the run
/// of sequence characters the strict rules would take one by one.
std::size_t LeadingSequenceCharacters(const unsigned char* bytes, std::size_t size,
                                      bool gapsAllowed);

}  // namespace vek
