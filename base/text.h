#pragma once
// Text layout shared by everything the programs write: numbers right-aligned
// in a field (padded with blanks, never cut when longer), names between
// grave accents, and names and text escaped for a line of their own, for
// JSON and for XML.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

/// The decimal digits of `value`, preceded by as many blanks as it lacks of `width`.
std::string RightAligned(std::int64_t value, int width);
/// The same appended to `text`, with no text of its own made on the way.
void AppendRightAligned(std::string& text, std::int64_t value, int width);

/// `name` between grave accents: "`name`".
std::string Quoted(std::string_view name);

/// A name that stays on its line and in its column: a backslash, tab, line
/// feed or carriage return written as \\, \t, \n or \r, any other
/// control character as \xHH.
std::string EscapedName(std::string_view name);
/// The name EscapedName wrote; any other backslash stays as it is.
std::string UnescapedName(std::string_view name);

/// `text` as a JSON string, quotes included: a quote, a backslash, tab, line
/// feed and carriage return as \", \\, \t, \n and \r, any other control
/// character below 0x20 as \u00hh; well-formed UTF-8 as it is, every other
/// byte as \ufffd.
std::string JsonString(std::string_view text);

/// `text` as XML character data or an attribute value: &, <, >, " and '
/// as entities; tab, line feed and carriage return as character
/// references; well-formed UTF-8 as it is; every byte XML cannot hold
/// (other control characters, ill-formed UTF-8) as U+FFFD.
std::string XmlText(std::string_view text);

/// Whether `byte` is a control byte that no input of vek may hold: below
/// 0x20 other than tab, LF and CR, or DEL.
constexpr bool IsForbiddenControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
}

/// Where the run of printable ASCII (0x20 to 0x7E: no control byte, no line
/// end, no tab, nothing from 0x80 on) that begins at `at` ends: the index of
/// the first byte from `at` on outside it, or text.size(). Eight bytes are
/// looked at a time, for the passes that look closer only at the rest.
std::size_t PrintableRunEnd(std::string_view text, std::size_t at);

/// Where the line that `at` is in ends: the index of the first LF or CR
/// from `at` on, or text.size().
std::size_t LineEnd(std::string_view text, std::size_t at);

/// The byte in hexadecimal: "0x1B".
std::string HexByte(unsigned char byte);

}  // namespace vek
