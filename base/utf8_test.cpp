#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

// The boundaries of the encoding, each as the start of a text: the length
// of its first sequence, and how much of the text is well-formed (the
// prefix), which is the whole text exactly when IsUtf8 holds.
TEST(Utf8Test, LengthAndPrefixAtTheBoundaries) {
  struct Case {
    std::string bytes;
    std::size_t length;
    std::size_t prefix;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"A", 1, 1},
      {std::string(1, '\0'), 1, 1},
      // The valid extremes of each length.
      {"\x7f", 1, 1},
      {"\xc2\x80", 2, 2},          // U+0080
      {"\xdf\xbf", 2, 2},          // U+07FF
      {"\xe0\xa0\x80", 3, 3},      // U+0800
      {"\xed\x9f\xbf", 3, 3},      // U+D7FF, below the surrogates
      {"\xee\x80\x80", 3, 3},      // U+E000, above them
      {"\xef\xbf\xbf", 3, 3},      // U+FFFF
      {"\xf0\x90\x80\x80", 4, 4},  // U+10000
      {"\xf4\x8f\xbf\xbf", 4, 4},  // U+10FFFF
      // Overlong forms.
      {"\xc0\x80", 0, 0},          // NUL
      {"\xc0\xaf", 0, 0},          // '/'
      {"\xc1\xbf", 0, 0},          // U+007F
      {"\xe0\x80\x80", 0, 0},      // NUL
      {"\xe0\x9f\xbf", 0, 0},      // U+07FF
      {"\xf0\x80\x80\x80", 0, 0},  // NUL
      {"\xf0\x8f\xbf\xbf", 0, 0},  // U+FFFF
      // Surrogates, and what lies above U+10FFFF.
      {"\xed\xa0\x80", 0, 0},      // U+D800
      {"\xed\xbf\xbf", 0, 0},      // U+DFFF
      {"\xf4\x90\x80\x80", 0, 0},  // U+110000
      {"\xf5\x80\x80\x80", 0, 0},  // no such lead, nor any after it
      {"\xf8\x88\x80\x80\x80", 0, 0},
      {"\xfe", 0, 0},
      {"\xff", 0, 0},
      // Lone continuation bytes.
      {"\x80", 0, 0},
      {"\xbf", 0, 0},
      {"\x80\x80", 0, 0},
      {"ok\xbf", 1, 2},
      {"\xc3\xa9\xa9", 2, 2},  // one too many
      // Truncated at the end of the text...
      {"\xc3", 0, 0},
      {"\xe2\x82", 0, 0},
      {"\xe2", 0, 0},
      {"\xf0\x9f\x98", 0, 0},
      {"\xf0\x9f", 0, 0},
      {"\xf0", 0, 0},
      {"end\xc3", 1, 3},
      // ...and followed by ASCII.
      {"\xc3z", 0, 0},
      {"\xc3\x28", 0, 0},
      {"\xe2\x82z", 0, 0},
      {"\xe2\x28\xa1", 0, 0},  // a bad second byte
      {"\xe0\x80\xaf", 0, 0},  // overlong and only then the ASCII byte
      {"\xf0\x9f\x98z", 0, 0},
      {"\xf0\x9f\x98\x28", 0, 0},  // a bad last byte
      {"\xf0xyz", 0, 0},
      // Whole texts.
      {"abc", 1, 3},
      {"\xe2\x82\xac", 3, 3},
      {"\xc3\xa9t\xc3\xa9", 2, 5},  // the first sequence; all of it
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", 1, 14},
      {"caf\xe9", 1, 3},
      {"ok\xed\xa0\x80", 1, 2},
      {"\xf4\x8f\xbf\xbf\xf4\x90\x80\x80", 4, 4},
      // Longer than the runs of ASCII taken whole: the first byte that is not
      // UTF-8 right after one, and in the tail.
      {"abcdefgh\x80", 1, 8},
      {"0123456789abcdef\xc3\xa9"
       "0123456789\xff",
       1, 28},
      {"\t\n\x01\x7f"
       "abcdefghijk\xe2\x82\xac\xe2\x82",
       1, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Utf8Length(c.bytes), c.length);
    EXPECT_EQ(Utf8PrefixLength(c.bytes), c.prefix);
    EXPECT_EQ(IsUtf8(c.bytes), c.prefix == c.bytes.size());
  }
}

}  // namespace
}  // namespace vek
