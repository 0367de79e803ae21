#include "alignment/phylip_reader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "alignment/guard.h"
#include "alignment/residue.h"
#include "base/text.h"
#include "base/utf8.h"

namespace vek::alignment {

namespace {

constexpr std::size_t kStrictNameLength = 10;

/// The bytes of a line's first ten characters, a UTF-8 letter counted as one.
std::size_t StrictNameBytes(std::string_view line) {
  std::size_t end = 0;
  for (std::size_t characters = 0; characters < kStrictNameLength && end < line.size();
       ++characters) {
    // The guard has let only UTF-8 through; a byte of anything else counts alone.
    end += std::max<std::size_t>(Utf8Length(line.substr(end)), 1);
  }
  return end;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

/// The text split at its line ends (LF, CR LF or CR alone).
std::vector<std::string_view> SplitLines(std::string_view text, TextPass pass) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = LineEnd(text, 0); i < text.size(); i = LineEnd(text, start)) {
    pass.Reached(text.data() + i);
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlank); }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

/// The outcome of one reading: the alignment and the line (1-based) where
/// text after the last sequence begins, 0 when there is none.
struct Reading {
  Alignment alignment;
  long trailingLine = 0;
};

class PhylipParser {
 public:
  /// The lines are split by a pass of their own, and read by another.
  PhylipParser(std::string_view text, PhylipNames names, PhylipLayout layout, const TextPass& pass)
      : lines_(SplitLines(text, pass)),
        bytes_(text.size()),
        names_(names),
        layout_(layout),
        pass_(pass) {}

  Reading Parse() {
    ReadHeader();
    // Grown as the sequences are read: each needs a line of its own.
    sequences_.reserve(std::min(count_, lines_.size()));
    if (layout_ == PhylipLayout::kSequential) {
      ReadSequential(sequences_);
    } else {
      ReadInterleaved(sequences_);
    }
    ResolveMatches(sequences_);
    Reading reading;
    if (NextNonBlank()) reading.trailingLine = LineNumber();
    // Read again only after a failure (Complete, Residues).
    reading.alignment.sequences = std::move(sequences_);
    reading.alignment.format = FormatName(Format{FormatKind::kPhylip, names_, layout_});
    return reading;
  }

  /// How many residues were read, also after a failure.
  std::size_t Residues() const {
    std::size_t total = 0;
    for (const Sequence& s : sequences_) total += s.residues.size();
    return total;
  }

  /// How many sequences were read whole, also after a failure.
  std::size_t Complete() const {
    return static_cast<std::size_t>(std::count_if(
        sequences_.begin(), sequences_.end(),
        [&](const Sequence& s) { return !s.name.empty() && s.residues.size() == length_; }));
  }

 private:
  long LineNumber() const { return static_cast<long>(next_) + 1; }

  /// Moves to the next line that is not blank; false at the end.
  bool NextNonBlank() {
    while (next_ < lines_.size() && IsBlankLine(lines_[next_])) ++next_;
    return next_ < lines_.size();
  }

  void ReadHeader() {
    if (!NextNonBlank()) throw AlignmentError("the file is empty");
    std::string_view line = lines_[next_];
    std::size_t at = 0;
    auto number = [&](const char* what) {
      while (at < line.size() && IsBlank(line[at])) ++at;
      std::size_t value = 0;
      auto [end, error] = std::from_chars(line.data() + at, line.data() + line.size(), value);
      if (error != std::errc() || end == line.data() + at) {
        throw AlignmentError(std::string("the header does not begin with the ") + what,
                             LineNumber(), static_cast<long>(at) + 1);
      }
      at = static_cast<std::size_t>(end - line.data());
      return value;
    };
    count_ = number("number of sequences");
    length_ = number("number of sites");
    std::string_view rest = TrimLeft(line.substr(at));
    if (!TrimRight(rest).empty()) {
      throw AlignmentError("the header holds " + Quoted(TrimRight(rest)) +
                               " after the number of sequences and sites",
                           LineNumber(), static_cast<long>(line.size() - rest.size()) + 1);
    }
    CheckDeclaredSize(count_, length_, bytes_,
                      "the header's " + std::to_string(count_) + " sequences of " +
                          std::to_string(length_) + " sites",
                      LineNumber(), 1);
    ++next_;
  }

  /// Splits the current line into the name and the rest; moves past it.
  std::string_view TakeName(Sequence& sequence, std::size_t index) {
    if (!NextNonBlank()) {
      throw AlignmentError("the header gives " + std::to_string(count_) +
                               " sequences, the file holds " + std::to_string(index),
                           static_cast<long>(lines_.size()));
    }
    std::string_view line = lines_[next_];
    pass_.Reached(line.data());
    sequence.line = LineNumber();
    std::string_view name;
    std::string_view rest;
    if (names_ == PhylipNames::kStrict) {
      std::string_view field = line.substr(0, StrictNameBytes(line));
      name = TrimRight(TrimLeft(field));
      rest = line.substr(field.size());
    } else {
      std::string_view trimmed = TrimLeft(line);
      std::size_t end = 0;
      while (end < trimmed.size() && !IsBlank(trimmed[end])) ++end;
      name = trimmed.substr(0, end);
      rest = trimmed.substr(end);
    }
    if (name.empty()) {
      throw AlignmentError("sequence " + std::to_string(index + 1) + " has no name", LineNumber(),
                           1);
    }
    sequence.name = std::string(name);
    restColumn_ = static_cast<long>(line.size() - rest.size()) + 1;
    ++next_;
    return rest;
  }

  /// Adds the residues of `part` (which begins at `column` of line
  /// `lineNumber`) to the sequence: a run of upper-case residues whole, as
  /// far as the header's length leaves room, any other byte on its own.
  void AddResidues(Sequence& sequence, std::string_view part, long lineNumber, long column) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      const std::size_t room = length_ - sequence.residues.size();
      const std::size_t run = room == 0 ? 0 : std::min(room, ResiduePrefixLength(part.substr(i)));
      sequence.residues.append(part, i, run);
      i += run;
      if (i == part.size()) break;
      char c = part[i];
      if (IsBlank(c) || (c >= '0' && c <= '9')) continue;
      char residue = c == '.' ? '.' : ResidueOfByte(c);
      long at = column + static_cast<long>(i);
      if (residue == '\0') {
        throw NotAResidue(std::string_view(&c, 1), sequence.residues.size() + 1, lineNumber, at,
                          sequence.name);
      }
      if (sequence.residues.size() == length_) {
        throw AlignmentError(
            "the sequence is longer than the header's " + std::to_string(length_) + " sites",
            lineNumber, at, sequence.name);
      }
      sequence.residues += residue;
    }
  }

  void ReadSequential(std::vector<Sequence>& sequences) {
    for (std::size_t s = 0; s < count_; ++s) {
      Sequence& sequence = sequences.emplace_back();
      std::string_view rest = TakeName(sequence, s);
      AddResidues(sequence, rest, sequence.line, restColumn_);
      while (sequence.residues.size() < length_) {
        if (next_ == lines_.size()) {
          throw AlignmentError("the file ends after " + std::to_string(sequence.residues.size()) +
                                   " of the header's " + std::to_string(length_) + " sites",
                               static_cast<long>(lines_.size()), 0, sequence.name);
        }
        pass_.Reached(lines_[next_].data());
        AddResidues(sequence, lines_[next_], LineNumber(), 1);
        ++next_;
      }
    }
  }

  void ReadInterleaved(std::vector<Sequence>& sequences) {
    // How many sequences have all their sites: counted as they complete,
    // so the reading stays linear in the lines.
    std::size_t complete = 0;
    for (std::size_t s = 0; s < count_; ++s) {
      sequences.emplace_back();
      std::string_view rest = TakeName(sequences[s], s);
      AddResidues(sequences[s], rest, sequences[s].line, restColumn_);
      if (sequences[s].residues.size() == length_) ++complete;
    }
    // Every later block gives one line to each sequence in turn.
    std::size_t turn = 0;
    while (complete < count_) {
      if (!NextNonBlank()) {
        const Sequence& shortest = *std::min_element(sequences.begin(), sequences.end(),
                                                     [](const Sequence& a, const Sequence& b) {
                                                       return a.residues.size() < b.residues.size();
                                                     });
        throw AlignmentError("the file ends after " + std::to_string(shortest.residues.size()) +
                                 " of the header's " + std::to_string(length_) + " sites",
                             static_cast<long>(lines_.size()), 0, shortest.name);
      }
      Sequence& sequence = sequences[turn];
      const bool wasComplete = sequence.residues.size() == length_;
      pass_.Reached(lines_[next_].data());
      AddResidues(sequence, lines_[next_], LineNumber(), 1);
      if (!wasComplete && sequence.residues.size() == length_) ++complete;
      ++next_;
      turn = (turn + 1) % count_;
    }
  }

  /// Replaces each '.' with the first sequence's residue at that site.
  static void ResolveMatches(std::vector<Sequence>& sequences) {
    for (std::size_t s = 0; s < sequences.size(); ++s) {
      std::string& residues = sequences[s].residues;
      for (std::size_t i = 0; i < residues.size(); ++i) {
        if (residues[i] != '.') continue;
        if (s == 0) {
          throw AlignmentError("`.` at site " + std::to_string(i + 1) +
                                   " of the first sequence, which it would have to repeat",
                               sequences[s].line, 0, sequences[s].name);
        }
        residues[i] = sequences[0].residues[i];
      }
    }
  }

  std::vector<std::string_view> lines_;
  std::size_t bytes_;
  std::vector<Sequence> sequences_;
  PhylipNames names_;
  PhylipLayout layout_;
  TextPass pass_;
  std::size_t next_ = 0;  ///< index of the next line to read
  std::size_t count_ = 0;
  std::size_t length_ = 0;
  long restColumn_ = 1;
};

bool SameContent(const Alignment& a, const Alignment& b) {
  if (a.sequences.size() != b.sequences.size()) return false;
  for (std::size_t i = 0; i < a.sequences.size(); ++i) {
    if (a.sequences[i].name != b.sequences[i].name ||
        a.sequences[i].residues != b.sequences[i].residues) {
      return false;
    }
  }
  return true;
}

}  // namespace

Alignment ReadPhylip(std::string_view text, PhylipNames names, PhylipLayout layout, TextPass pass) {
  std::vector<PhylipNames> nameRules = {PhylipNames::kStrict, PhylipNames::kRelaxed};
  if (names != PhylipNames::kAny) nameRules = {names};
  std::vector<PhylipLayout> layouts = {PhylipLayout::kSequential, PhylipLayout::kInterleaved};
  if (layout != PhylipLayout::kAny) layouts = {layout};

  std::vector<Reading> readings;
  std::optional<AlignmentError> furthest;
  std::string furthestFormat;
  // The failure of the reading that got furthest tells most about the text:
  // the most sequences read whole, then the latest place, an end of the
  // file (no column) after any place on the same line, the most residues.
  using Progress = std::tuple<std::size_t, long, long, std::size_t>;
  Progress furthestProgress{};
  // Whether every reading failed alike (the header's fault): then no reading
  // is named.
  bool allAlike = true;
  for (PhylipNames nameRule : nameRules) {
    for (PhylipLayout layoutRule : layouts) {
      PhylipParser parser(text, nameRule, layoutRule, pass);
      try {
        readings.push_back(parser.Parse());
      } catch (const AlignmentError& error) {
        Progress progress{parser.Complete(), error.line(),
                          error.column() == 0 ? std::numeric_limits<long>::max() : error.column(),
                          parser.Residues()};
        allAlike = allAlike && (!furthest || (std::string_view(furthest->what()) == error.what() &&
                                              furthest->line() == error.line() &&
                                              furthest->column() == error.column()));
        if (!furthest || progress > furthestProgress) {
          furthest = error;
          furthestProgress = progress;
          furthestFormat = FormatName(Format{FormatKind::kPhylip, nameRule, layoutRule});
        }
      }
    }
  }
  if (readings.empty()) {
    if (nameRules.size() * layouts.size() == 1 || allAlike) throw *furthest;
    throw AlignmentError(std::string(furthest->what()) + " (read as " + furthestFormat + ")",
                         furthest->line(), furthest->column(), furthest->sequence());
  }
  // A reading of the whole text is preferred to one that stops early.
  bool anyWhole = std::any_of(readings.begin(), readings.end(),
                              [](const Reading& r) { return r.trailingLine == 0; });
  std::vector<Reading*> distinct;
  for (Reading& reading : readings) {
    if (anyWhole && reading.trailingLine != 0) continue;
    bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const Reading* other) {
      return SameContent(other->alignment, reading.alignment);
    });
    if (!seen) distinct.push_back(&reading);
  }
  if (distinct.size() > 1) {
    std::string ways;
    for (const Reading* reading : distinct) {
      if (!ways.empty()) ways += ", ";
      ways +=
          reading->alignment.format + " (sequences " +
          Quoted(reading->alignment.sequences.empty() ? ""
                                                      : reading->alignment.sequences.front().name) +
          (reading->alignment.sequences.size() > 1
               ? ", " + Quoted(reading->alignment.sequences[1].name)
               : "") +
          ")";
    }
    throw AlignmentError("the file reads as PHYLIP in " + std::to_string(distinct.size()) +
                         " different ways: " + ways + "; choose one with --input-format");
  }
  Reading& chosen = *distinct.front();
  if (chosen.trailingLine != 0) {
    chosen.alignment.warnings.push_back(
        "line " + std::to_string(chosen.trailingLine) +
        ": the text from this line on follows the last sequence of the header's count and is "
        "not read");
  }
  return std::move(chosen.alignment);
}

}  // namespace vek::alignment
