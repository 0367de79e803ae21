/*
 * Turns numbers, names and free text into the forms the output needs, and finds where printable
 * runs and lines end. No function keeps state between calls: the results are new strings or
 * indexes, except that AppendRightAligned extends its caller's string. The escapers go through
 * their input from front to back, and JsonString and XmlText ask Utf8Length which bytes belong
 * together. LineEnd leaps ahead with PrintableRunEnd and looks singly only at the bytes that stop
 * it.
 */
#include "base/text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/utf8.h"

namespace vek {

std::string RightAligned(std::int64_t value, int width) {
  std::string text;
  AppendRightAligned(text, value, width);
  return text;
}

void AppendRightAligned(std::string& text, std::int64_t value, int width) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits and
  // its error code needs no check.
  std::array<char, 24> digits{};
  const char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  const auto length = static_cast<int>(end - digits.data());
  // Value 4 in width 2 gets one blank; a width of zero or less adds none.
  if (length < width) text.append(static_cast<std::size_t>(width - length), ' ');
  text.append(digits.data(), static_cast<std::size_t>(length));
}

std::string Quoted(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text += '`';
  text += name;
  text += '`';
  return text;
}

std::string EscapedName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // Unsigned, because where char is signed a byte from 0x80 on would be negative and pass for a
    // control character; such bytes are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      // Without the doubling, a name holding a real backslash followed by t would come back from
      // UnescapedName as a tab.
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          static constexpr std::string_view kHex = "0123456789abcdef";
          out += "\\x";
          out += kHex[byte >> 4U];
          out += kHex[byte & 0xfU];
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string UnescapedName(std::string_view name) {
  // Only the lowercase digits that EscapedName writes count, so \x1B is left as it stands.
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The zero byte stands for the end of the name and matches no escape, so a final backslash is
    // kept.
    const char next = i + 1 < name.size() ? name[i + 1] : '\0';
    const bool escaped = name[i] == '\\';
    if (escaped && (next == '\\' || next == 't' || next == 'n' || next == 'r')) {
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
      ++i;
      continue;
    }
    // The length test comes first, so both digits are read inside the name; a cut-off \x1 is
    // copied literally.
    if (escaped && next == 'x' && i + 3 < name.size() && hex(name[i + 2]) >= 0 &&
        hex(name[i + 3]) >= 0) {
      // For \x1b this gives 1 * 16 + 11 = 27.
      out += static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3]));
      i += 3;
      continue;
    }
    out += name[i];
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // Valid UTF-8 as it is; any other byte as the replacement character.
      const std::size_t length = Utf8Length(text.substr(i));
      if (length == 0) {
        out += "\\ufffd";
        // Only one byte is skipped, so a well-formed sequence right after a stray byte is still
        // recognised.
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          // Backslash, u, four digits and the closing zero take 7 of the 8 characters.
          std::array<char, 8> escape{};
          static_cast<void>(
              std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(byte)));
          out += escape.data();
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string XmlText(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8Length(text);
    // A longer sequence holds no markup character and passes whole; lengths 0 and 1 both go on to
    // consume a single byte.
    if (length > 1) {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
      continue;
    }
    const char c = text.front();
    text.remove_prefix(1);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      // As character references these survive in an attribute value, where an XML parser would
      // turn the raw characters into blanks.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (length == 0 || byte < 0x20 || byte == 0x7f) {
          out += kReplacement;
        } else {
          out += c;
        }
      }
    }
  }
  return out;
}

std::size_t PrintableRunEnd(std::string_view text, std::size_t at) {
  // Each byte of a word tested at once: one below 0x20 borrows into its top
  // bit when 0x20 is taken from it, one from 0x7F on sets it when 1 is added
  // (or has it set); a carry or a borrow between bytes only follows a byte
  // that is found already.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kTops = 0x8080808080808080ULL;
  while (at + sizeof(std::uint64_t) <= text.size()) {
    std::uint64_t word = 0;
    // Copied because the position may be unaligned. Byte order does not matter, since the test
    // only asks whether some byte lies outside the range.
    std::memcpy(&word, text.data() + at, sizeof word);
    const std::uint64_t outside = ((word - 0x20 * kOnes) & ~word) | (word + kOnes) | word;
    // This tells that the word holds a byte outside the range, not which one; the loop below finds
    // it, and also handles a tail shorter than 8 bytes.
    if ((outside & kTops) != 0) break;
    at += sizeof word;
  }
  while (at < text.size() && text[at] >= 0x20 && text[at] <= 0x7E) ++at;
  return at;
}

std::size_t LineEnd(std::string_view text, std::size_t at) {
  // A tab or a byte from 0x80 on stops the run but not the line. In "ab\tc\n" from 0, the run
  // stops at 2, the search resumes at 3 and ends at 4.
  while ((at = PrintableRunEnd(text, at)) < text.size()) {
    if (text[at] == '\n' || text[at] == '\r') break;
    ++at;
  }
  return at;
}

std::string HexByte(unsigned char byte) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string text = "0x";
  text += kHex[byte >> 4U];
  text += kHex[byte & 0xFU];
  return text;
}

}  // namespace vek
