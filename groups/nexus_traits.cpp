#include "groups/nexus_traits.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "base/text.h"

namespace vek::groups {

namespace {

/// Counts stay far below the range of the sums and of exact doubles.
constexpr std::uint64_t kMostSamples = 1'000'000'000;

struct Token {
  std::string text;
  long line = 0;
  bool quoted = false;
};

bool IsPunctuation(char c) {
  static constexpr std::string_view kPunctuation = "(){}/\\,;:=*\"`+<>";
  return kPunctuation.find(c) != std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// NEXUS words, punctuation and quoted names of `text`, each with its line.
class Tokenizer {
 public:
  Tokenizer(std::string_view text, std::string file, long firstLine)
      : text_(text), file_(std::move(file)), line_(firstLine) {}

  /// The next token; nullopt at the end.
  std::optional<Token> Next() {
    PassBlanksAndComments();
    if (at_ >= text_.size()) return std::nullopt;
    Token token;
    token.line = line_;
    const char c = text_[at_];
    if (c == '\'') {
      token.quoted = true;
      ++at_;
      for (;;) {
        if (at_ >= text_.size()) throw TraitsError(file_, token.line, "", "a quote is not closed");
        if (text_[at_] == '\'') {
          if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
            token.text += '\'';
            at_ += 2;
            continue;
          }
          ++at_;
          break;
        }
        Advance(token.text);
      }
      return token;
    }
    if (IsPunctuation(c)) {
      token.text = std::string(1, c);
      ++at_;
      return token;
    }
    // An unquoted underscore stands for a blank.
    while (at_ < text_.size() && !IsBlank(text_[at_]) && !IsPunctuation(text_[at_]) &&
           text_[at_] != '[' && text_[at_] != '\'') {
      token.text += text_[at_] == '_' ? ' ' : text_[at_];
      ++at_;
    }
    return token;
  }

  /// The offset of the next character to read.
  std::size_t offset() const { return at_; }
  long line() const { return line_; }

 private:
  /// Appends the next character to `out`, counting lines.
  void Advance(std::string& out) {
    const char c = text_[at_++];
    if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') {
      out += '\r';
      out += text_[at_++];
      ++line_;
      return;
    }
    if (c == '\n' || c == '\r') ++line_;
    out += c;
  }

  void PassBlanksAndComments() {
    std::string passed;
    while (at_ < text_.size()) {
      if (IsBlank(text_[at_])) {
        Advance(passed);
      } else if (text_[at_] == '[') {
        const long opened = line_;
        std::size_t depth = 0;
        do {
          if (at_ >= text_.size()) throw TraitsError(file_, opened, "", "a comment is not closed");
          if (text_[at_] == '[') ++depth;
          if (text_[at_] == ']') --depth;
          Advance(passed);
        } while (depth > 0);
      } else {
        break;
      }
      passed.clear();
    }
  }

  std::string_view text_;
  std::string file_;
  long line_;
  std::size_t at_ = 0;
};

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool Is(const Token& token, std::string_view word) {
  return !token.quoted && Upper(token.text) == word;
}

bool IsSemicolon(const Token& token) { return !token.quoted && token.text == ";"; }

/// The tokens of one command, up to its semicolon (not included).
std::vector<Token> Command(Tokenizer& tokens, const Token& first) {
  std::vector<Token> command{first};
  while (auto token = tokens.Next()) {
    if (IsSemicolon(*token)) return command;
    command.push_back(std::move(*token));
  }
  return command;
}

/// The value after "KEY =" in a command, empty when not there.
std::string Setting(const std::vector<Token>& command, std::string_view key) {
  for (std::size_t k = 1; k + 2 < command.size(); ++k) {
    if (Is(command[k], key) && command[k + 1].text == "=") return command[k + 2].text;
  }
  return "";
}

}  // namespace

namespace {

/// The settings of a TRAITS block that its MATRIX is read by.
struct TraitsLayout {
  std::optional<std::size_t> traitCount;  ///< NTRAITS
  std::string missing = "?";
  std::vector<std::string> labels;  ///< TRAITLABELS
  long labelsLine = 0;              ///< 0 without TRAITLABELS
};

/// The rows of one MATRIX command (`command`, its first token the word
/// MATRIX) as entries of `table`, whose groups it sets.
void ReadMatrix(const std::vector<Token>& command, const TraitsLayout& layout,
                const std::string& file, TraitTable& table) {
  const Token& first = command.front();
  const std::size_t traitCount = layout.traitCount.value_or(layout.labels.size());
  if (traitCount == 0) {
    throw TraitsError(file, first.line, "", "the MATRIX needs TRAITLABELS or NTRAITS");
  }
  table.groups = layout.labels;
  if (table.groups.empty()) {
    // Without labels the groups are numbered; their count is bounded by
    // what the matrix holds, not by NTRAITS alone.
    if (traitCount > command.size()) {
      throw TraitsError(
          file, first.line, "",
          "NTRAITS is " + std::to_string(traitCount) + ", more than the MATRIX holds values");
    }
    for (std::size_t g = 1; g <= traitCount; ++g) table.groups.push_back(std::to_string(g));
  }
  if (table.groups.size() != traitCount) {
    // Told where the two meet: at the later of the labels and the matrix.
    throw TraitsError(file, std::max(first.line, layout.labelsLine), "",
                      std::to_string(table.groups.size()) + " TRAITLABELS where NTRAITS is " +
                          std::to_string(traitCount));
  }
  std::unordered_map<std::string, long> lineOf;
  for (const TraitEntry& entry : table.entries) lineOf.try_emplace(entry.name, entry.line);
  std::size_t k = 1;
  while (k < command.size()) {
    const Token& name = command[k++];
    if (!name.quoted && name.text == "," && !table.entries.empty()) {
      throw TraitsError(file, name.line, table.entries.back().name,
                        "more values than NTRAITS, " + std::to_string(traitCount));
    }
    TraitEntry entry{name.text, {}, name.line};
    const auto [seen, added] = lineOf.try_emplace(name.text, name.line);
    if (!added) {
      throw TraitsError(file, name.line, name.text,
                        "listed twice, first on line " + std::to_string(seen->second));
    }
    for (std::size_t trait = 0; trait < traitCount; ++trait) {
      while (k < command.size() && !command[k].quoted && command[k].text == ",") ++k;
      if (k >= command.size()) {
        throw TraitsError(file, name.line, name.text,
                          std::to_string(trait) + (trait == 1 ? " value" : " values") +
                              " where NTRAITS is " + std::to_string(traitCount));
      }
      const Token& value = command[k++];
      std::uint64_t count = 0;
      if (value.text != layout.missing) {
        const auto [end, error] =
            std::from_chars(value.text.data(), value.text.data() + value.text.size(), count);
        if (error != std::errc() || end != value.text.data() + value.text.size()) {
          throw TraitsError(file, value.line, name.text,
                            Quoted(value.text) + " is not a count of samples");
        }
        if (count > kMostSamples) {
          throw TraitsError(file, value.line, name.text,
                            Quoted(value.text) + " samples: at most " +
                                std::to_string(kMostSamples) + " are counted");
        }
      }
      if (count > 0) entry.counts.push_back({trait, count});
    }
    table.entries.push_back(std::move(entry));
  }
}

}  // namespace

TraitTable ReadTraitsBlock(std::string_view block, const std::string& file, long firstLine) {
  Tokenizer tokens(block, file, firstLine);
  TraitTable table;
  table.file = file;
  TraitsLayout layout;
  // The MATRIX is read once the block's every setting is known: TRAITLABELS
  // and NTRAITS may come before or after it.
  std::vector<std::vector<Token>> matrices;
  long blockLine = firstLine;
  while (auto first = tokens.Next()) {
    if (IsSemicolon(*first)) continue;
    if (Is(*first, "END") || Is(*first, "ENDBLOCK")) break;
    std::vector<Token> command = Command(tokens, *first);
    if (Is(*first, "BEGIN")) {
      blockLine = first->line;
    } else if (Is(*first, "DIMENSIONS")) {
      const std::string value = Setting(command, "NTRAITS");
      std::size_t count = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
      if (error != std::errc() || end != value.data() + value.size() || count == 0) {
        throw TraitsError(file, first->line, "", "NTRAITS needs a whole number above 0");
      }
      layout.traitCount = count;
    } else if (Is(*first, "FORMAT")) {
      const std::string symbol = Setting(command, "MISSING");
      if (!symbol.empty()) layout.missing = symbol;
    } else if (Is(*first, "TRAITLABELS")) {
      layout.labels.clear();
      layout.labelsLine = first->line;
      for (std::size_t k = 1; k < command.size(); ++k) layout.labels.push_back(command[k].text);
    } else if (Is(*first, "MATRIX")) {
      matrices.push_back(std::move(command));
    }
  }
  if (matrices.empty()) throw TraitsError(file, blockLine, "", "the TRAITS block has no MATRIX");
  for (const std::vector<Token>& matrix : matrices) ReadMatrix(matrix, layout, file, table);
  return table;
}

std::optional<TraitTable> FindTraitsBlock(std::string_view text, const std::string& file,
                                          TextPass pass) {
  Tokenizer tokens(text, file, 1);
  // Blocks begin with BEGIN NAME; only the words at a command's start count.
  bool commandStart = true;
  std::optional<Token> previous;
  while (auto token = tokens.Next()) {
    pass.Reached(text.data() + tokens.offset());
    if (previous && Is(*previous, "BEGIN") && Is(*token, "TRAITS")) {
      return ReadTraitsBlock(text.substr(tokens.offset()), file, tokens.line());
    }
    previous = commandStart ? std::optional<Token>(*token) : std::nullopt;
    commandStart = IsSemicolon(*token);
    if (Is(*token, "#NEXUS")) commandStart = true;
  }
  return std::nullopt;
}

}  // namespace vek::groups
