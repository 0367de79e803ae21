#include "alignment/guard.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/text.h"
#include "base/utf8.h"

namespace vek::alignment {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// PrepareNexus copies the text this many bytes at a time.
constexpr std::size_t kCopyBlock = std::size_t{1} << 20;

std::string Lower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

/// Line and column of each byte, counted as the readers count them.
class Place {
 public:
  /// Moves past text[at]; returns the index of the last byte taken (a CR LF
  /// is taken whole).
  std::size_t Pass(std::string_view text, std::size_t at) {
    char c = text[at];
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (c == '\n' || c == '\r') {
      ++line_;
      lineStart_ = at + 1;
    }
    return at;
  }
  long line() const { return line_; }
  long Column(std::size_t at) const { return static_cast<long>(at - lineStart_) + 1; }

 private:
  long line_ = 1;
  std::size_t lineStart_ = 0;
};

[[noreturn]] void RefuseControl(unsigned char byte, const Place& place, std::size_t at) {
  throw AlignmentError("the control byte " + HexByte(byte) +
                           " belongs in no alignment (only tab, CR and LF are read)",
                       place.line(), place.Column(at));
}

[[noreturn]] void RefuseNotUtf8(unsigned char byte, const Place& place, std::size_t at) {
  throw AlignmentError("the byte " + HexByte(byte) +
                           " is not UTF-8 text; vek reads UTF-8 (convert the file, for example "
                           "with iconv -f latin1 -t utf-8)",
                       place.line(), place.Column(at));
}

[[noreturn]] void RefuseHigh(unsigned char byte, const Place& place, std::size_t at,
                             const std::string& where) {
  throw AlignmentError("the byte " + HexByte(byte) + " is outside ASCII; only " + where +
                           " may hold such letters (UTF-8)",
                       place.line(), place.Column(at));
}

/// A NEXUS token: a word, ';' or '=', with its place.
struct Token {
  std::string_view text;
  std::size_t offset = 0;
  long line = 0;
  long column = 0;
};

/// The words of a NEXUS text, comments passed over, quoted words whole.
class NexusTokens {
 public:
  explicit NexusTokens(std::string_view text) : text_(text) {}

  std::optional<Token> Next() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
        at_ = place_.Pass(text_, at_) + 1;
        continue;
      }
      if (c == '[') {
        PassComment();
        continue;
      }
      Token token{{}, at_, place_.line(), place_.Column(at_)};
      if (c == ';' || c == '=') {
        token.text = text_.substr(at_++, 1);
        return token;
      }
      if (c == '\'') {
        PassQuoted();
      } else {
        while (at_ < text_.size() && !IsBreak(text_[at_])) ++at_;
      }
      token.text = text_.substr(token.offset, at_ - token.offset);
      return token;
    }
    return std::nullopt;
  }

  std::size_t offset() const { return at_; }

 private:
  static bool IsBreak(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '=' || c == '[' ||
           c == '\'';
  }

  void PassComment() {
    int depth = 0;
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == '[') ++depth;
      if (c == ']' && --depth == 0) {
        ++at_;
        return;
      }
      at_ = place_.Pass(text_, at_) + 1;
    }
  }

  void PassQuoted() {
    ++at_;
    while (at_ < text_.size()) {
      if (text_[at_] == '\'') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
          at_ += 2;
          continue;
        }
        ++at_;
        return;
      }
      at_ = place_.Pass(text_, at_) + 1;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  Place place_;
};

/// The whole number that `word` begins with (the library ends a number at
/// the first punctuation, and reads a word in single quotes as the word
/// within); one of more than 19 digits as the largest value, nullopt when
/// the word does not begin with a digit.
std::optional<std::size_t> Count(std::string_view word) {
  if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
    word = word.substr(1, word.size() - 2);
  }
  if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
  std::size_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') break;
    if (value > 999'999'999'999'999'999ULL) return static_cast<std::size_t>(-1);
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

bool IsNeededBlock(const std::string& name) {
  return name == "taxa" || name == "data" || name == "characters";
}

std::string Upper(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  return text;
}

void CheckBytes(std::string_view text, FormatKind kind, TextPass pass) {
  Place place;
  bool lineBegun = false;  // FASTA: a byte other than a blank seen on the line
  bool header = false;     // FASTA: the line is a '>' line
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Printable ASCII is let through in every format, once a FASTA line has
    // shown whether it is a `>` line: only the other bytes are looked at.
    if (lineBegun || kind != FormatKind::kFasta) {
      at = PrintableRunEnd(text, at);
      if (at == text.size()) break;
    }
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n' || byte == '\r') {
      pass.Reached(text.data() + at);
      at = place.Pass(text, at);
      lineBegun = false;
      header = false;
      continue;
    }
    if (IsForbiddenControl(byte)) RefuseControl(byte, place, at);
    switch (kind) {
      case FormatKind::kFasta:
        if (!lineBegun && byte != ' ' && byte != '\t') {
          lineBegun = true;
          header = byte == '>';
        }
        if (byte >= 0x80 && !header) RefuseHigh(byte, place, at, "the names on `>` lines");
        break;
      case FormatKind::kNexus:
        // PrepareNexus knows where the names are and checks what it lets
        // through.
        break;
      case FormatKind::kPhylip:
      case FormatKind::kClustal:
      case FormatKind::kStockholm:
      case FormatKind::kMsf:
      case FormatKind::kAuto:
        // Names may hold UTF-8; the reader refuses such bytes among
        // residues. Every such byte is UTF-8, in the lines the readers pass
        // over (markup, headers, conservation lines) too.
        if (byte >= 0x80) {
          const std::size_t length = Utf8Length(text.substr(at));
          if (length == 0) RefuseNotUtf8(byte, place, at);
          at += length - 1;
        }
        break;
    }
  }
}

void CheckUtf8(std::string_view text) {
  const std::size_t bad = Utf8PrefixLength(text);
  if (bad == text.size()) return;
  Place place;
  for (std::size_t at = 0; at < bad; ++at) {
    if (text[at] == '\n' || text[at] == '\r') at = place.Pass(text, at);
  }
  RefuseNotUtf8(static_cast<unsigned char>(text[bad]), place, bad);
}

void CheckDeclaredSize(std::size_t count, std::size_t length, std::size_t bytes,
                       const std::string& what, long line, long column) {
  bool fits = count <= bytes && length <= bytes && (length == 0 || count <= bytes / length);
  if (fits) return;
  throw AlignmentError("the file's " + std::to_string(bytes) + " bytes cannot hold " + what +
                           " (every sequence and every site takes a byte at least)",
                       line, column);
}

namespace {

/// One block of a NEXUS text as PrepareNexus follows it.
struct NexusBlock {
  // Read through std::optional, which cppcheck does not follow.
  // cppcheck-suppress unusedStructMember
  std::string name;  ///< lower case
  std::size_t start = 0;
  long line = 0;
  bool sawMatrix = false;
  std::optional<std::size_t> ntax;
  /// FORMAT: where its ';' is, whether it gives GAP= and whether MISSING=
  /// or MATCHCHAR= take `-`.
  std::optional<std::size_t> formatEnd;
  bool gapGiven = false;
  bool dashTaken = false;
  bool matrixDash = false;  ///< an unquoted `-` in the MATRIX
  /// FORMAT MATCHCHAR= and DIMENSIONS NCHAR=, for the first row's check.
  std::optional<char> matchChar;
  std::optional<std::size_t> nchar;
  /// The MATRIX's first row: its name, its line and the states seen on it.
  std::string firstName;
  long firstLine = 0;
  std::size_t firstStates = 0;
};

/// A name as the NEXUS rules read the word: within single quotes ('' for a
/// quote), or with `_` as a blank.
std::string NexusName(std::string_view word) {
  std::string name;
  if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
    for (std::size_t k = 1; k + 1 < word.size(); ++k) {
      name += word[k];
      if (word[k] == '\'' && word[k + 1] == '\'') ++k;
    }
    return name;
  }
  for (char c : word) name += c == '_' ? ' ' : c;
  return name;
}

/// Refuses the match character among the states of `word`, a word of the
/// MATRIX's first row on the line of its name (the states that follow the
/// name there, up to NCHAR of them): that row has no row above to match.
void CheckFirstRow(NexusBlock& block, const Token& word) {
  if (!block.matchChar || word.text.front() == '\'') return;
  const std::size_t most = block.nchar.value_or(static_cast<std::size_t>(-1));
  char close = '\0';  // inside a set of states: its closing bracket
  for (std::size_t k = 0; k < word.text.size() && block.firstStates < most; ++k) {
    const char c = word.text[k];
    if (close != '\0') {
      if (c == close) {
        close = '\0';
        ++block.firstStates;
      }
      continue;
    }
    if (c == '(' || c == '{') {
      close = c == '(' ? ')' : '}';
      continue;
    }
    if (c == *block.matchChar) {
      throw AlignmentError("the MATCHCHAR `" + std::string(1, c) +
                               "` in the first row of the MATRIX, where there is no row above "
                               "to repeat; write that row's states",
                           word.line, word.column + static_cast<long>(k), block.firstName);
    }
    ++block.firstStates;
  }
}

/// LF line ends only: a CR before LF becomes a blank, a CR alone a LF.
void ToLineFeeds(std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r') out[i] = i + 1 < out.size() && out[i + 1] == '\n' ? ' ' : '\n';
  }
}

/// Text to insert, by place.
using Insertions = std::vector<std::pair<std::size_t, std::string>>;

/// One copy of `out` with every insertion in its place.
void Insert(Insertions& insertions, std::string& out) {
  std::stable_sort(insertions.begin(), insertions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (insertions.empty()) return;
  std::string edited;
  edited.reserve(out.size() + 8 * insertions.size());
  std::size_t copied = 0;
  for (const auto& [at, inserted] : insertions) {
    edited.append(out, copied, at - copied);
    edited += inserted;
    copied = at;
  }
  edited.append(out, copied, std::string::npos);
  out = std::move(edited);
}

/// PrepareNexus's one pass over the tokens: the block and the command it is
/// in, and what it will insert (GAP=-, quotes around names).
class NexusPreparation {
 public:
  NexusPreparation(std::string_view text, const TextPass& pass) : text_(text), pass_(pass) {
    // Copied a block at a time, so that a pass of its own lets go as it
    // copies; `pass_` follows the words after.
    TextPass copying = pass;
    result_.text.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at += kCopyBlock) {
      result_.text.append(text.substr(at, kCopyBlock));
      copying.Reached(text.data() + std::min(text.size(), at + kCopyBlock));
    }
    ToLineFeeds(result_.text);
  }

  NexusForLibrary Run() && {
    NexusTokens tokens(text_);
    while (std::optional<Token> token = tokens.Next()) {
      pass_.Reached(text_.data() + token->offset);
      Take(*token, tokens);
    }
    if (block_) Close(text_.size(), false);
    // What the rules let through to the library (comments, quoted words) is
    // UTF-8 too; the blocks passed over are blanks by now, lines and
    // columns kept.
    CheckUtf8(result_.text);
    Insert(insertions_, result_.text);
    return std::move(result_);
  }

 private:
  void Blank(std::size_t from, std::size_t to) {
    std::string& out = result_.text;
    for (std::size_t i = from; i < to && i < out.size(); ++i) {
      if (out[i] != '\n') out[i] = ' ';
    }
  }

  void Take(const Token& token, const NexusTokens& tokens) {
    const bool firstOnLine = token.line != lastLine_;
    lastLine_ = token.line;
    QuoteNonAscii(token, firstOnLine);
    if (token.text == ";") {
      EndCommand(token, tokens.offset());
      return;
    }
    const bool needed = block_ && IsNeededBlock(block_->name);
    if (needed && command_ == "matrix") FollowFirstRow(token);
    const bool settings = needed && (command_ == "dimensions" || command_ == "format");
    const bool named = word_ == 0 || !block_ || command_ == "begin" || settings;
    const std::string lower = named ? Lower(token.text.substr(0, 32)) : std::string();
    if (lower == "begin" && (word_ == 0 || !block_)) {
      BeginBlock(token);
      return;
    }
    TakeWord(token, lower, needed, settings);
    ++word_;
  }

  /// A ';', `after` the place after it: the end of the current command,
  /// and of the block after END.
  void EndCommand(const Token& semicolon, std::size_t after) {
    if (block_ && command_ == "format" && IsNeededBlock(block_->name)) {
      block_->formatEnd = semicolon.offset;
    }
    if (block_ && (command_ == "end" || command_ == "endblock")) Close(after, true);
    command_.clear();
    word_ = 0;
    key_.clear();
    afterEquals_ = false;
  }

  void BeginBlock(const Token& token) {
    if (block_) Close(token.offset, false);
    block_ = NexusBlock{};
    block_->start = token.offset;
    block_->line = token.line;
    command_ = "begin";
    word_ = 1;
  }

  /// The end of the block, at `end`: blanked when the library does not need
  /// it, else given GAP=- when its MATRIX holds `-` that FORMAT leaves open.
  void Close(std::size_t end, bool terminated) {
    if (!IsNeededBlock(block_->name)) {
      Blank(block_->start, end);
      if (!terminated) {
        result_.notes.push_back("the " + Upper(block_->name) + " block (line " +
                                std::to_string(block_->line) +
                                ") has no END; it is passed over to the end of the file");
      }
    } else if (block_->matrixDash && block_->formatEnd && !block_->gapGiven && !block_->dashTaken) {
      insertions_.emplace_back(*block_->formatEnd, " GAP=-");
      result_.notes.push_back("the MATRIX of the " + Upper(block_->name) + " block (line " +
                              std::to_string(block_->line) +
                              ") holds `-` and its FORMAT gives no GAP=; `-` is read as a gap");
    }
    block_.reset();
  }

  /// A word of a needed block's MATRIX: the first row's name, and the states
  /// on its line.
  void FollowFirstRow(const Token& token) {
    if (word_ == 1) {
      block_->firstName = NexusName(token.text);
      block_->firstLine = token.line;
      if (result_.firstRow.line == 0 && block_->name != "taxa") {
        result_.firstRow = {block_->firstName, block_->firstLine};
      }
    } else if (word_ > 1 && token.line == block_->firstLine) {
      CheckFirstRow(*block_, token);
    }
  }

  /// Any other word: a command's name, a block's name, a setting, a word of
  /// a MATRIX.
  void TakeWord(const Token& token, const std::string& lower, bool needed, bool settings) {
    if (word_ == 0) {
      command_ = lower;
      if (block_ && command_ == "matrix") block_->sawMatrix = true;
      if (needed && command_ == "dimensions" && block_->sawMatrix) {
        throw AlignmentError("a DIMENSIONS command after the MATRIX of its " + Upper(block_->name) +
                                 " block; the dimensions come first",
                             token.line, token.column);
      }
    } else if (command_ == "begin" && word_ == 1 && block_) {
      block_->name = lower;
    } else if (settings) {
      if (lower == "=") {
        afterEquals_ = !key_.empty();
      } else if (afterEquals_) {
        Setting(token);
        key_.clear();
        afterEquals_ = false;
      } else {
        key_ = lower;
      }
    } else if (needed && command_ == "matrix" && token.text.front() == '\'') {
      // The library reads a quoted word in a state's place as a set of
      // states, and aborts on one that does not close.
      if (token.text.size() > 1 && (token.text[1] == '(' || token.text[1] == '{')) {
        throw AlignmentError("a word in single quotes that begins with `" +
                                 std::string(1, token.text[1]) +
                                 "` in the MATRIX: neither a name nor a set of states",
                             token.line, token.column);
      }
    } else if (needed && command_ == "matrix" && token.text.find('-') != std::string_view::npos) {
      block_->matrixDash = true;
    }
  }

  /// A KEY=VALUE of a DIMENSIONS or FORMAT command of a needed block.
  void Setting(const Token& value) {
    if (command_ == "format") {
      if (key_ == "gap") block_->gapGiven = true;
      if ((key_ == "missing" || key_ == "matchchar") && value.text == "-") {
        block_->dashTaken = true;
      }
      std::string_view symbol = value.text;
      if (symbol.size() == 3 && symbol.front() == '\'' && symbol.back() == '\'') {
        symbol = symbol.substr(1, 1);
      }
      if (key_ == "matchchar" && symbol.size() == 1) block_->matchChar = symbol.front();
      return;
    }
    std::optional<std::size_t> count = Count(value.text);
    if (!count) return;
    const std::string what = Upper(key_) + "=" + std::string(value.text);
    if (key_ == "ntax") {
      CheckDeclaredSize(*count, 1, text_.size(), what, value.line, value.column);
      block_->ntax = count;
      if (block_->name == "taxa") taxaCount_ = count;
    } else if (key_ == "nchar") {
      std::size_t rows = block_->ntax.value_or(taxaCount_.value_or(1));
      CheckDeclaredSize(rows, *count, text_.size(), what, value.line, value.column);
      block_->nchar = count;
    }
  }

  /// A word with bytes from 0x80 on: in a name's place (TAXLABELS, the first
  /// word of a MATRIX line) it is quoted for the library, in a block passed
  /// over it is blanked, anywhere else it is refused.
  void QuoteNonAscii(const Token& token, bool firstOnLine) {
    std::size_t high = 0;
    while (high < token.text.size() && static_cast<unsigned char>(token.text[high]) < 0x80) ++high;
    if (high == token.text.size() || token.text.front() == '\'') return;
    if (block_ && !IsNeededBlock(block_->name)) return;
    const bool namePlace = block_ && ((command_ == "taxlabels" && word_ > 0) ||
                                      (command_ == "matrix" && word_ > 0 && firstOnLine));
    if (!namePlace || !IsUtf8(token.text)) {
      throw AlignmentError(
          "the byte " + HexByte(static_cast<unsigned char>(token.text[high])) +
              " is outside ASCII; only names (in TAXLABELS, first on a MATRIX line or in "
              "single quotes, such as 'Ångström') and comments may hold such "
              "letters (UTF-8)",
          token.line, token.column + static_cast<long>(high));
    }
    std::string& out = result_.text;
    for (std::size_t i = token.offset; i < token.offset + token.text.size(); ++i) {
      if (out[i] == '_') out[i] = ' ';  // as the NEXUS rules read it unquoted
    }
    insertions_.emplace_back(token.offset + token.text.size(), "'");
    insertions_.emplace_back(token.offset, "'");
  }

  std::string_view text_;
  TextPass pass_;
  NexusForLibrary result_;
  std::optional<NexusBlock> block_;
  std::optional<std::size_t> taxaCount_;  // the TAXA block's NTAX
  Insertions insertions_;
  long lastLine_ = 0;     // the line of the token before
  std::string command_;   // the current command's first word, lower case
  std::size_t word_ = 0;  // the current word's index in its command
  std::string key_;       // DIMENSIONS, FORMAT: the key before '='
  bool afterEquals_ = false;
};

}  // namespace

NexusForLibrary PrepareNexus(std::string_view text, const TextPass& pass) {
  return NexusPreparation(text, pass).Run();
}

void CheckNameIsUtf8(const Alignment& alignment, std::size_t index) {
  const Sequence& sequence = alignment.sequences[index];
  if (IsUtf8(sequence.name)) return;
  throw AlignmentError("the name of sequence " + std::to_string(index + 1) +
                           " is not valid UTF-8; names are read as UTF-8 (convert the file, "
                           "for example with iconv -f latin1 -t utf-8)",
                       sequence.line);
}

void CheckNames(const Alignment& alignment) {
  std::unordered_map<std::string, const Sequence*> seen;
  seen.reserve(alignment.sequences.size());
  for (std::size_t i = 0; i < alignment.sequences.size(); ++i) {
    const Sequence& sequence = alignment.sequences[i];
    if (sequence.name.empty()) {
      throw AlignmentError("sequence " + std::to_string(i + 1) + " has no name", sequence.line);
    }
    CheckNameIsUtf8(alignment, i);
    auto [entry, added] = seen.try_emplace(NormalisedName(sequence.name), &sequence);
    if (!added) {
      const Sequence& first = *entry->second;
      std::string firstPlace =
          first.line > 0 ? "line " + std::to_string(first.line) : "`" + first.name + "`";
      // Alike only in Unicode's rule: told, as the two may look the same.
      const auto ascii = [](std::string_view name) {
        std::string folded = Lower(name);
        std::replace(folded.begin(), folded.end(), '_', ' ');
        return folded;
      };
      const std::string rule =
          ascii(first.name) == ascii(sequence.name)
              ? " (names are compared with letter case ignored and `_` as a blank)"
              : " (names are compared with letter case ignored in Unicode, accented letters in "
                "one form (NFC), and `_` as a blank)";
      std::string message = "the name is given twice, first at " + firstPlace;
      if (first.name != sequence.name) message += " as `" + first.name + "`";
      message += rule;
      throw AlignmentError(message, sequence.line, 0, sequence.name);
    }
  }
}

}  // namespace vek::alignment
