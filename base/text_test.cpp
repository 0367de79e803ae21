#include "base/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vek {
namespace {

// Every name comes back whole from its escaped form, which holds no tab or
// line end; a backslash that begins no escape is read as itself.
TEST(EscapedNameTest, ReadsBackToTheName) {
  const std::string names[] = {"plain",        "tab\there",      "line\nend\r",
                               "back\\slash",  "back\\t",        std::string("nul\0x", 5),
                               "bell\x07\x7f", "caf\xC3\xA9 ok", ""};
  for (const std::string& name : names) {
    const std::string escaped = EscapedName(name);
    EXPECT_EQ(escaped.find_first_of("\t\n\r"), std::string::npos) << escaped;
    EXPECT_EQ(UnescapedName(escaped), name) << escaped;
  }
  EXPECT_EQ(UnescapedName("a\\qb\\x4g\\"), "a\\qb\\x4g\\");
}

// A JSON string holds every name as a parser reads it back: the two
// characters JSON quotes, the control characters, and the bytes of
// ill-formed UTF-8 one replacement each; DEL and well-formed UTF-8 pass.
TEST(JsonStringTest, EscapesWhatJsonCannotHoldAsItIs) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain name", R"("plain name")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\tline\nret\r", R"("tab\tline\nret\r")"},
      {std::string("nul\0", 4), R"("nul\u0000")"},
      {"\x01\x1b\x1f", R"("\u0001\u001b\u001f")"},
      {"del\x7f", "\"del\x7f\""},
      {"caf\xc3\xa9 \xf0\x9f\xa7\xac", "\"caf\xc3\xa9 \xf0\x9f\xa7\xac\""},
      {"latin1 caf\xe9", R"("latin1 caf\ufffd")"},
      {"cut \xe2\x82", R"("cut \ufffd\ufffd")"},
      {"surrogate \xed\xa0\x80", R"("surrogate \ufffd\ufffd\ufffd")"},
      {"</script>", R"("</script>")"},  // the page's writer guards its script
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonString(c.text), c.json) << testing::PrintToString(c.text);
  }
}

// Numbers longer than their field stand whole; the appending form adds the
// same text to what is there.
TEST(RightAlignedTest, PadsToTheWidthAndNeverCuts) {
  struct Case {
    std::int64_t value;
    int width;
    std::string text;
  };
  const Case cases[] = {{7, 4, "   7"},
                        {-7, 4, "  -7"},
                        {12345, 4, "12345"},
                        {0, 0, "0"},
                        {5, -3, "5"},
                        {INT64_MIN, 2, "-9223372036854775808"},
                        {INT64_MAX, 21, "  9223372036854775807"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RightAligned(c.value, c.width), c.text) << c.value;
    std::string text = "x";
    AppendRightAligned(text, c.value, c.width);
    EXPECT_EQ(text, "x" + c.text) << c.value;
  }
}

// Markup and the bytes XML cannot hold never pass as they are.
TEST(XmlTextTest, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  EXPECT_EQ(XmlText("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(XmlText("tab\tline\nret\r"), "tab&#9;line&#10;ret&#13;");
  EXPECT_EQ(XmlText("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(XmlText(std::string("nul\0esc\x1b del\x7f", 13)),
            "nul\xEF\xBF\xBD"
            "esc\xEF\xBF\xBD del\xEF\xBF\xBD");
  EXPECT_EQ(XmlText("latin\xE9"), "latin\xEF\xBF\xBD");
}

// Every byte at every place of a text longer than two words, from every
// start: the run ends at the first byte outside 0x20 to 0x7E, whether it is
// in a word looked at whole or in the tail, and a byte that carries or
// borrows (0x00, 0xFF) never hides or invents one beside it; the line ends
// only at LF or CR.
TEST(PrintableRunEndTest, EndsAtTheFirstByteOutsidePrintableAscii) {
  constexpr std::size_t kLength = 21;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const bool printable = byte >= 0x20 && byte <= 0x7E;
    const bool lineEnd = byte == '\n' || byte == '\r';
    for (std::size_t place = 0; place < kLength; ++place) {
      for (std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{7}, place}) {
        std::string text(kLength, b == '~' ? 'A' : '~');
        text[place] = static_cast<char>(byte);
        const bool after = place >= start;
        SCOPED_TRACE(std::to_string(b) + " at " + std::to_string(place) + " from " +
                     std::to_string(start));
        EXPECT_EQ(PrintableRunEnd(text, start), printable || !after ? kLength : place);
        EXPECT_EQ(LineEnd(text, start), lineEnd && after ? place : kLength);
      }
    }
  }
  // A byte outside after the first, and next to a line end.
  EXPECT_EQ(PrintableRunEnd("abcdefgh\xFF\x01ijklmnop", 0), 8U);
  EXPECT_EQ(LineEnd("ab\tc\xC3\xA9"
                    "d\x01"
                    "e\r\nf",
                    0),
            9U);
  EXPECT_EQ(PrintableRunEnd("", 0), 0U);
  EXPECT_EQ(LineEnd("abc", 3), 3U);
}

}  // namespace
}  // namespace vek
