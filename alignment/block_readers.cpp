#include "alignment/block_readers.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "alignment/residue.h"
#include "base/text.h"

namespace vek::alignment {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// One line of the text and its number.
struct Line {
  // Read through std::optional, which cppcheck does not follow.
  // cppcheck-suppress unusedStructMember
  std::string_view text;
  long number = 0;
};

/// The text's lines, each without its line end.
class Lines {
 public:
  Lines(std::string_view text, const TextPass& pass) : text_(text), pass_(pass) {}

  std::optional<Line> Next() {
    pass_.Reached(text_.data() + at_);
    if (at_ >= text_.size()) return std::nullopt;
    const std::size_t end = LineEnd(text_, at_);
    Line line{text_.substr(at_, end - at_), ++number_};
    at_ = end;
    if (at_ < text_.size()) {
      at_ += text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n' ? 2 : 1;
    }
    return line;
  }

 private:
  std::string_view text_;
  TextPass pass_;
  std::size_t at_ = 0;
  long number_ = 0;
};

bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

/// The rows of an alignment gathered by name across blocks.
class Rows {
 public:
  /// `gaps`: the bytes besides '-' that stand for a gap.
  Rows(std::string format, std::string_view gaps) : gaps_(gaps) {
    alignment_.format = std::move(format);
  }

  /// Adds the residues in `part` (which begins at `column` of `line`) to the
  /// sequence `name`; blanks are passed over.
  void Add(std::string_view name, std::string_view part, long line, long column) {
    auto [entry, added] = index_.try_emplace(std::string(name), alignment_.sequences.size());
    if (added) alignment_.sequences.push_back({std::string(name), "", line});
    Sequence& sequence = alignment_.sequences[entry->second];
    for (std::size_t i = 0; i < part.size(); ++i) {
      char c = part[i];
      if (IsBlank(c)) continue;
      char residue = gaps_.find(c) != std::string_view::npos ? '-' : ResidueOfByte(c);
      if (residue == '\0') {
        throw AlignmentError(NotAResidue(c, sequence.residues.size() + 1), line,
                             column + static_cast<long>(i), sequence.name);
      }
      sequence.residues += residue;
    }
  }

  Alignment Take() {
    if (alignment_.sequences.empty()) throw AlignmentError("the file holds no sequence");
    CheckEqualLengths(alignment_);
    return std::move(alignment_);
  }

 private:
  Alignment alignment_;
  std::string_view gaps_;
  std::unordered_map<std::string, std::size_t> index_;
};

/// A line "name rest": the name (its first word) and where the rest begins.
struct NamedLine {
  std::string_view name;
  std::string_view rest;
  long restColumn = 0;
};

NamedLine SplitName(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return {line.substr(start, end - start), line.substr(end), static_cast<long>(end) + 1};
}

bool AllDigitsOrBlanks(std::string_view s) {
  for (char c : s) {
    if (!IsBlank(c) && (c < '0' || c > '9')) return false;
  }
  return true;
}

}  // namespace

Alignment ReadClustal(std::string_view text, TextPass pass) {
  Lines lines(text, pass);
  std::optional<Line> line = lines.Next();
  while (line && IsBlankLine(line->text)) line = lines.Next();
  if (!line || !(StartsWith(line->text, "CLUSTAL") || StartsWith(line->text, "MUSCLE") ||
                 StartsWith(line->text, "PROBCONS"))) {
    throw AlignmentError("a CLUSTAL file begins with a line `CLUSTAL ...`",
                         line ? line->number : 0);
  }
  Rows rows("clustal", "");
  while ((line = lines.Next())) {
    if (IsBlankLine(line->text) || IsBlank(line->text.front())) continue;
    NamedLine named = SplitName(line->text);
    // "name residues [count]": the count at the end is passed over.
    std::string_view rest = named.rest;
    while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
    std::size_t last = rest.find_last_of(" \t");
    if (last != std::string_view::npos && AllDigitsOrBlanks(rest.substr(last)) &&
        !IsBlankLine(rest.substr(0, last))) {
      rest = rest.substr(0, last);
    }
    rows.Add(named.name, rest, line->number, named.restColumn);
  }
  return rows.Take();
}

Alignment ReadStockholm(std::string_view text, TextPass pass) {
  Lines lines(text, pass);
  std::optional<Line> line = lines.Next();
  while (line && IsBlankLine(line->text)) line = lines.Next();
  if (!line || !StartsWith(line->text, "# STOCKHOLM")) {
    throw AlignmentError("a Stockholm file begins with a line `# STOCKHOLM 1.0`",
                         line ? line->number : 0);
  }
  Rows rows("stockholm", ".");
  bool ended = false;
  while ((line = lines.Next())) {
    std::string_view content = line->text;
    std::size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) ++first;
    if (first == content.size() || content[first] == '#') continue;
    if (content.substr(first, 2) == "//") {
      ended = true;
      break;
    }
    NamedLine named = SplitName(content);
    rows.Add(named.name, named.rest, line->number, named.restColumn);
  }
  Alignment alignment = rows.Take();
  if (!ended) alignment.warnings.push_back("the alignment has no closing `//` line");
  while ((line = lines.Next())) {
    if (!IsBlankLine(line->text)) {
      alignment.warnings.push_back("line " + std::to_string(line->number) +
                                   ": the text from this line on follows the first alignment "
                                   "and is not read");
      break;
    }
  }
  return alignment;
}

Alignment ReadMsf(std::string_view text, TextPass pass) {
  Lines lines(text, pass);
  std::optional<Line> line;
  // The header ends at the line "//".
  bool header = true;
  long lastLine = 0;
  while (header && (line = lines.Next())) {
    lastLine = line->number;
    std::string_view content = line->text;
    while (!content.empty() && IsBlank(content.front())) content.remove_prefix(1);
    header = !StartsWith(content, "//");
  }
  if (header) throw AlignmentError("an MSF file's header ends with a line `//`", lastLine);
  Rows rows("msf", ".~");
  while ((line = lines.Next())) {
    if (IsBlankLine(line->text) || AllDigitsOrBlanks(line->text)) continue;
    NamedLine named = SplitName(line->text);
    rows.Add(named.name, named.rest, line->number, named.restColumn);
  }
  return rows.Take();
}

}  // namespace vek::alignment
