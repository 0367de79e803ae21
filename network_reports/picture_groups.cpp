#include "network_reports/picture_groups.h"

#include <array>
#include <cstdio>

#include "base/text.h"
#include "base/utf8.h"
#include "network_reports/colour_names.h"

namespace vek::network {

namespace {

constexpr std::array<std::array<int, 3>, kPaletteSize> kOkabeIto{{{230, 159, 0},
                                                                  {86, 180, 233},
                                                                  {0, 158, 115},
                                                                  {240, 228, 66},
                                                                  {0, 114, 178},
                                                                  {213, 94, 0},
                                                                  {204, 121, 167},
                                                                  {0, 0, 0}}};

std::string Hex(int red, int green, int blue) {
  std::array<char, 8> text{};
  static_cast<void>(std::snprintf(text.data(), text.size(), "#%02X%02X%02X", red, green, blue));
  return text.data();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

/// `text` for a message: at most 40 bytes of it, between grave accents.
std::string Shown(std::string_view text) {
  std::string out = "`";
  for (const char c : text.substr(0, 40)) {
    out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  return out + (text.size() > 40 ? "...`" : "`");
}

}  // namespace

std::uint64_t PictureGroups::Samples(std::size_t index) const {
  std::uint64_t samples = 0;
  for (const GroupShare& share : nodes.at(index)) samples += share.second;
  return samples;
}

std::vector<std::uint64_t> PictureGroups::GroupTotals() const {
  std::vector<std::uint64_t> totals(names.size(), 0);
  for (const auto& node : nodes) {
    for (const GroupShare& share : node) totals.at(share.first) += share.second;
  }
  return totals;
}

std::string PaletteColour(std::size_t index) {
  const auto& base = kOkabeIto.at(index % kPaletteSize);
  switch ((index / kPaletteSize) % 3) {
    case 0:
      return Hex(base[0], base[1], base[2]);
    case 1:
      return Hex((base[0] + 255) / 2, (base[1] + 255) / 2, (base[2] + 255) / 2);
    default:
      // Black darkened stays black: a dark grey stands in for it.
      if (base == std::array<int, 3>{0, 0, 0}) return Hex(64, 64, 64);
      return Hex(base[0] / 2, base[1] / 2, base[2] / 2);
  }
}

std::string ParseColour(std::string_view text) {
  if (!text.empty() && text.front() != '#') return std::string(NamedColour(text));
  if (text.size() != 4 && text.size() != 7) return "";
  if (text.front() != '#') return "";
  std::array<int, 6> digits{};
  const std::size_t count = text.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    digits.at(i) = HexDigit(text[i + 1]);
    if (digits.at(i) < 0) return "";
  }
  if (count == 3) {
    return Hex(digits[0] * 17, digits[1] * 17, digits[2] * 17);
  }
  return Hex(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
}

ColourChoice ParseColourList(std::string_view text) {
  ColourChoice choice;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        Trimmed(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    const std::string colour = ParseColour(item);
    if (colour.empty()) {
      throw ColourError(
          "--colors: " + Shown(item) +
              " is not a colour (#RRGGBB or #RGB in hexadecimal digits, or a CSS colour name)",
          Fault::kUsage);
    }
    choice.ordered.push_back(colour);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return choice;
}

ColourChoice ParseColourFile(std::string_view text, const std::string& file) {
  ColourChoice choice;
  std::size_t start = 0;
  long line = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view whole = text.substr(start, end - start);
    start = end + 1;
    ++line;
    const std::string where = file + ":" + std::to_string(line) + ": ";
    for (const char c : whole) {
      if (IsForbiddenControl(static_cast<unsigned char>(c))) {
        throw ColourError(where + "the control byte " + HexByte(static_cast<unsigned char>(c)) +
                          " belongs in no colour file (only tab, CR and LF are read)");
      }
    }
    if (!IsUtf8(whole)) {
      throw ColourError(where + "the line is not UTF-8 text");
    }
    if (Trimmed(whole).empty()) continue;
    const std::size_t tab = whole.find('\t');
    const std::string_view colourText =
        Trimmed(tab == std::string_view::npos ? whole : whole.substr(tab + 1));
    const std::string colour = ParseColour(colourText);
    if (colour.empty()) {
      throw ColourError(
          where + Shown(colourText) +
          " is not a colour (#RRGGBB or #RGB in hexadecimal digits, or a CSS colour name)");
    }
    if (tab == std::string_view::npos) {
      if (!choice.named.empty()) {
        throw ColourError(where + "a colour without its group among GROUP<TAB>COLOUR lines");
      }
      choice.ordered.push_back(colour);
    } else {
      const std::string group(Trimmed(whole.substr(0, tab)));
      if (!choice.ordered.empty()) {
        throw ColourError(where + "a GROUP<TAB>COLOUR line among lines of colours alone");
      }
      for (const auto& [name, given] : choice.named) {
        if (name == group) throw ColourError(where + "group " + Shown(group) + " given twice");
      }
      choice.named.emplace_back(group, colour);
    }
  }
  if (choice.Empty()) throw ColourError(file + ": no colour in the file");
  return choice;
}

std::vector<std::string> AssignColours(const std::vector<std::string>& groups,
                                       const ColourChoice& choice) {
  std::vector<std::string> colours(groups.size());
  for (const auto& [name, colour] : choice.named) {
    bool found = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups[g] == name) {
        colours[g] = colour;
        found = true;
      }
    }
    if (!found) throw ColourError("--colors: no group is named " + Shown(name));
  }
  std::size_t ordered = 0;
  std::size_t palette = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!colours[g].empty()) continue;
    if (ordered < choice.ordered.size()) {
      colours[g] = choice.ordered[ordered++];
    } else if (groups[g] == "unassigned") {
      colours[g] = std::string(kUnassignedColour);
    } else {
      colours[g] = PaletteColour(palette++);
    }
  }
  return colours;
}

}  // namespace vek::network
