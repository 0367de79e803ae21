#pragma once
// The table of sequence-file cases that every reader of sequence files runs:
// the programs' reader under both profiles, the reading on its own, and vek
// network's sequence files (strict rules without the limits), each at every
// block size. A case names what the programs make of the bytes; where the
// reading without limits ends otherwise, `unlimited` says how.

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/build_profile.h"
#include "sequences/reader.h"
#include "sequences/sequence_table.h"

namespace vek::test {

/// The file name the cases' console texts name.
inline const std::string kReaderCaseFile = "seq.chr";

inline std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

/// A byte that ends the strict reading: the byte as it stands in the file,
/// the sequence line (empty lines are not counted) and the column.
struct ReaderFault {
  int byte;
  std::int64_t sequence;
  std::int64_t column;
};
inline ReaderFault Illegal(int code, std::int64_t sequence, std::int64_t column) {
  return {code, sequence, column};
}
/// A '-' in the reference: the programs' message names no column.
inline ReaderFault ReferenceGap(std::int64_t column) { return {'-', 1, column}; }

/// What the programs write on the console: a text, or a fault's message.
struct ReaderSays {
  ReaderSays(std::string said) : text(std::move(said)) {}  // NOLINT(google-explicit-constructor)
  ReaderSays(const char* said) : text(said) {}             // NOLINT(google-explicit-constructor)
  ReaderSays(ReaderFault at) : fault(at) {}                // NOLINT(google-explicit-constructor)
  std::string text;
  std::optional<ReaderFault> fault;
};

/// The reading without the programs' limits on sequences and positions (vek
/// network's sequence files), where it differs from the reading within them:
/// refused at `fault`, or accepted with `rows`.
struct UnlimitedRead {
  std::optional<ReaderFault> fault;
  std::vector<std::string> rows;
};

inline const std::string kOneSequence =
    "File `seq.chr` includes only one sequence. Must contain at least two sequences.\n"
    "Program halted.\n";
inline const std::string kEmptyFile =
    "Sequence file `seq.chr` is empty. Must contain at least two sequences.\n"
    "Program halted.\n";
inline const std::string kTooMany =
    "WARNING: There are more than 12 sequences in file `seq.chr`, only 12 were read.\n";

/// Line i (1 ..) of a file of many distinct sequences: "AC" and i T's.
inline std::string NumberedLine(int i) { return "AC" + Repeat('T', static_cast<std::size_t>(i)); }
inline std::string NumberedLines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += NumberedLine(i) + "\r\n";
  return bytes;
}
inline std::vector<std::string> NumberedRows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) rows.push_back(NumberedLine(i));
  return rows;
}

struct ReaderCase {
  std::string label;
  const BuildProfile* profile;
  std::string bytes;
  ReadOutcome outcome;
  ReaderSays console;
  RunFigures figures;                            // checked when the reading is accepted
  std::optional<std::vector<std::string>> rows;  // the table; all other rows must stay blank
  /// The rows as the reading returns them, before a gap or an 'N' stands
  /// for the reference's base in the table: where they differ from `rows`.
  std::optional<std::vector<std::string>> asRead = std::nullopt;
  std::optional<UnlimitedRead> unlimited = std::nullopt;
};

inline const BuildProfile* const kStrict = &kVek6Win;
inline const BuildProfile* const kLenient = &kVek5;
inline constexpr ReadOutcome kAccepted = ReadOutcome::kAccepted;
inline constexpr ReadOutcome kStopped = ReadOutcome::kStopped;

/// The letters, and where a gap or an 'N' stands for the reference's base.
inline std::vector<ReaderCase> ReferenceRuleCases() {
  return {
      {"lower case and other letters",
       kStrict,
       "acgtryx\r\nACGTRYX\r\n",
       kAccepted,
       "",
       {2, 7, 7},
       {{"ACGTRYX", "ACGTRYX"}}},
      {"lower case and other letters",
       kLenient,
       "acgtryx\r\nACGTRYX\r\n",
       kAccepted,
       "",
       {2, 7, 7},
       {{"ACGTRYX", "ACGTRYX"}}},
      {"gap in a later line",
       kStrict,
       "ACGT\r\nAC-T\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "ACGT"}},
       {{"ACGT", "AC-T"}}},
      {"gap in a later line",
       kLenient,
       "ACGT\r\nAC-T\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "ACGT"}},
       {{"ACGT", "AC-T"}}},
      {"N in the reference",
       kStrict,
       "ANGT\r\nC-nT\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ANGT", "CNGT"}},
       {{"ANGT", "C-NT"}}},
      {"N in the reference",
       kLenient,
       "ANGT\r\nC-nT\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ANGT", "CNGT"}},
       {{"ANGT", "C-NT"}}},
      {"gap beyond the reference's end",
       kStrict,
       "AC\r\nACG-NT\r\n",
       kAccepted,
       "",
       {2, 2, 6},
       {{"AC", "ACG  T"}},
       {{"AC", "ACG-NT"}}},
      {"gap beyond the reference's end",
       kLenient,
       "AC\r\nACG-NT\r\n",
       kAccepted,
       "",
       {2, 2, 6},
       {{"AC", "ACG  T"}},
       {{"AC", "ACG-NT"}}},
  };
}

/// A gap in the reference, which the strict rules refuse.
inline std::vector<ReaderCase> ReferenceGapCases() {
  return {
      {"gap first in the reference",
       kStrict,
       "-ACG\r\n-CGT\r\n",
       kStopped,
       ReferenceGap(1),
       {},
       {}},
      {"gap first in the reference",
       kLenient,
       "-ACG\r\n-CGT\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"-ACG", "-CGT"}}},
      {"gap in the reference after empty lines",
       kStrict,
       "\r\n\r\nAC-G\r\nACGT\r\n",
       kStopped,
       ReferenceGap(3),
       {},
       {}},
      // The row is the line number: line 3 is not the reference, and row 1
      // is blank, so its '-' is stored as a blank.
      {"gap in the reference after empty lines",
       kLenient,
       "\r\n\r\nAC-G\r\nACGT\r\n",
       kAccepted,
       "",
       {4, 0, 4},
       {{"", "", "AC G", "ACGT"}},
       {{"", "", "AC-G", "ACGT"}}},
      {"gap in the reference beyond column 1500",
       kStrict,
       Repeat('A', 1600) + "-\r\nACGT\r\n",
       kStopped,
       ReferenceGap(1601),
       {},
       {}},
      {"gap in the reference beyond column 1500",
       kLenient,
       Repeat('A', 1600) + "-\r\nACGT\r\n",
       kAccepted,
       "",
       {2, 4, 1500},
       {{Repeat('A', 1500), "ACGT"}}},
  };
}

/// Lines ended by a line feed or a carriage return alone, and how a line
/// begins.
inline std::vector<ReaderCase> LineShapeCases() {
  return {
      {"lines ended by a line feed alone",
       kStrict,
       "ACGT\nACGT\n",
       kStopped,
       Illegal(10, 1, 5),
       {},
       {}},
      // No carriage return: one last line without a line end.
      {"lines ended by a line feed alone",
       kLenient,
       "ACGT\nACGT\n",
       kStopped,
       kOneSequence,
       {},
       {}},
      {"blank first in the second line",
       kStrict,
       "ACGT\r\n ACGT\r\n",
       kStopped,
       Illegal(32, 2, 1),
       {},
       {}},
      {"blank first in the second line",
       kLenient,
       "ACGT\r\n ACGT\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "ACGT"}}},
      {"'>' as the first byte", kStrict, ">ACGT\r\nACGT\r\n", kStopped, Illegal(62, 1, 1), {}, {}},
      {"'>' as the first byte",
       kLenient,
       ">ACGT\r\nACGT\r\n",
       kAccepted,
       "",
       {2, 4, 5},
       {{">ACGT", "ACGT"}}},
      {"lines ended by a carriage return alone",
       kStrict,
       "ACGT\rTACGT\rGACGA",
       kAccepted,
       "",
       {3, 4, 5},
       {{"ACGT", "TACGT", "GACGA"}}},
      {"lines ended by a carriage return alone",
       kLenient,
       "ACGT\rTACGT\rGACGA",
       kAccepted,
       "",
       {3, 4, 5},
       {{"ACGT", "TACGT", "GACGA"}}},
  };
}

/// Empty lines, and the bytes after the last line end.
inline std::vector<ReaderCase> EmptyLineCases() {
  return {
      {"Ctrl-Z after the last line end",
       kStrict,
       "ACGT\r\nACGT\r\n\x1a",
       kStopped,
       Illegal(26, 3, 1),
       {},
       {}},
      {"Ctrl-Z after the last line end",
       kLenient,
       "ACGT\r\nACGT\r\n\x1a",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "ACGT"}}},
      {"empty lines around and between",
       kStrict,
       "\r\n\r\nACGTAC\r\n\r\nACG\r\n\r\n",
       kAccepted,
       "",
       {2, 3, 6},
       {{"ACGTAC", "ACG"}}},
      {"empty lines around and between",
       kLenient,
       "\r\n\r\nACGTAC\r\n\r\nACG\r\n\r\n",
       kAccepted,
       "",
       {6, 0, 6},
       {{"", "", "ACGTAC", "", "ACG", ""}}},
      {"empty line after the reference",
       kStrict,
       "ACGT\r\n\r\nACGTAC\r\n",
       kAccepted,
       "",
       {2, 4, 6},
       {{"ACGT", "ACGTAC"}}},
      {"empty line after the reference",
       kLenient,
       "ACGT\r\n\r\nACGTAC\r\n",
       kAccepted,
       "",
       {3, 0, 6},
       {{"ACGT", "", "ACGTAC"}}},
      {"last line without a line end",
       kStrict,
       "ACGTAC\r\nACG",
       kAccepted,
       "",
       {2, 3, 6},
       {{"ACGTAC", "ACG"}}},
      {"last line without a line end",
       kLenient,
       "ACGTAC\r\nACG",
       kAccepted,
       "",
       {2, 3, 6},
       {{"ACGTAC", "ACG"}}},
  };
}

/// Lines of unequal lengths, and lines longer than the stored positions.
inline std::vector<ReaderCase> LengthCases() {
  const std::string twoThousand = Repeat('A', 2000) + "\r\n" + Repeat('C', 1600) + "\r\n";
  const std::string illegalAt1800 =
      "ACGT\r\n" + Repeat('C', 1799) + "1" + Repeat('C', 200) + "\r\n";
  return {
      {"lines of 10, 8 and 12",
       kStrict,
       "ACGTACGTAC\r\nACGTACGT\r\nACGTACGTACGT\r\n",
       kAccepted,
       "",
       {3, 8, 12},
       {{"ACGTACGTAC", "ACGTACGT", "ACGTACGTACGT"}}},
      {"lines of 10, 8 and 12",
       kLenient,
       "ACGTACGTAC\r\nACGTACGT\r\nACGTACGTACGT\r\n",
       kAccepted,
       "",
       {3, 8, 12},
       {{"ACGTACGTAC", "ACGTACGT", "ACGTACGTACGT"}}},
      {"a line of 2000",
       kStrict,
       twoThousand,
       kAccepted,
       "",
       {2, 1500, 2000},
       {{Repeat('A', 1500), Repeat('C', 1500)}},
       std::nullopt,
       UnlimitedRead{std::nullopt, {Repeat('A', 2000), Repeat('C', 1600)}}},
      {"a line of 2000",
       kLenient,
       twoThousand,
       kAccepted,
       "",
       {2, 1500, 1500},
       {{Repeat('A', 1500), Repeat('C', 1500)}}},
      {"illegal byte at column 1800",
       kStrict,
       illegalAt1800,
       kStopped,
       Illegal(49, 2, 1800),
       {},
       {}},
      {"illegal byte at column 1800",
       kLenient,
       illegalAt1800,
       kAccepted,
       "",
       {2, 4, 1500},
       {{"ACGT", Repeat('C', 1500)}}},
      {"longest line beyond 32767",
       kStrict,
       Repeat('G', 40000) + "\r\nACGT\r\n",
       kAccepted,
       "",
       {2, 4, 32767},
       {{Repeat('G', 1500), "ACGT"}},
       std::nullopt,
       UnlimitedRead{std::nullopt, {Repeat('G', 40000), "ACGT"}}},
      {"longest line beyond 32767",
       kLenient,
       Repeat('G', 40000) + "\r\nACGT\r\n",
       kAccepted,
       "",
       {2, 4, 1500},
       {{Repeat('G', 1500), "ACGT"}}},
  };
}

/// The sequence limit, too few sequences and none.
inline std::vector<ReaderCase> CountCases() {
  const std::string thirteen = NumberedLines(12) + "A!" + NumberedLine(13) + "\r\n";
  std::vector<std::string> lenientEleven = NumberedRows(11);
  return {
      // Nothing after the first character of the thirteenth sequence line is
      // read: its '!' would be illegal.
      // Without the limit the thirteenth line is read, and its '!' refused.
      {"thirteen lines",
       kStrict,
       thirteen,
       kAccepted,
       kTooMany,
       {12, 3, 14},
       NumberedRows(12),
       std::nullopt,
       UnlimitedRead{Illegal('!', 13, 2), {}}},
      {"thirteen lines", kLenient, thirteen, kAccepted, "", {11, 3, 13}, lenientEleven},
      {"twelve lines and empty lines",
       kStrict,
       NumberedLines(12) + "\r\n\r\n",
       kAccepted,
       "",
       {12, 3, 14},
       NumberedRows(12)},
      {"twelve lines and empty lines",
       kLenient,
       NumberedLines(12) + "\r\n\r\n",
       kAccepted,
       "",
       {11, 3, 13},
       lenientEleven},
      {"one sequence", kStrict, "ACGT\r\n", kStopped, kOneSequence, {}, {}},
      {"one sequence", kLenient, "ACGT\r\n", kStopped, kOneSequence, {}, {}},
      {"one sequence and empty lines", kStrict, "\r\nACGT\r\n\r\n", kStopped, kOneSequence, {}, {}},
      {"one sequence and empty lines",
       kLenient,
       "\r\nACGT\r\n\r\n",
       kAccepted,
       "",
       {3, 0, 4},
       {{"", "ACGT", ""}}},
      {"no bytes", kStrict, "", kStopped, kEmptyFile, {}, {}},
      {"no bytes", kLenient, "", kStopped, kEmptyFile, {}, {}},
      {"line ends only", kStrict, "\r\n\r\n", kStopped, kEmptyFile, {}, {}},
      {"line ends only", kLenient, "\r\n\r\n", kAccepted, "", {2, 0, 0}, {{"", ""}}},
  };
}

/// Bytes that are no letters, and the bytes at the end of the file.
inline std::vector<ReaderCase> ByteCases() {
  return {
      {"blank, digit and punctuation",
       kStrict,
       "AC GT\r\nA7-!\r\n",
       kStopped,
       Illegal(32, 1, 3),
       {},
       {}},
      {"blank, digit and punctuation",
       kLenient,
       "AC GT\r\nA7-!\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "A7G!"}},
       {{"ACGT", "A7-!"}}},
      {"bytes 127 to 129",
       kStrict,
       "AC\x7f\x80\x81G\r\nACGTT\r\n",
       kStopped,
       Illegal(127, 1, 3),
       {},
       {}},
      {"bytes 127 to 129",
       kLenient,
       "AC\x7f\x80\x81G\r\nACGTT\r\n",
       kAccepted,
       "",
       {2, 5, 5},
       {{"AC\x7f\x80G", "ACGTT"}}},
      {"a byte above 128 is not upper-cased",
       kStrict,
       "ac\xe1gt\r\nACGT\r\n",
       kStopped,
       Illegal(225, 1, 3),
       {},
       {}},
      {"a byte above 128 is not upper-cased",
       kLenient,
       "ac\xe1gt\r\nACGT\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "ACGT"}}},
      {"empty last line with its line end",
       kStrict,
       "ACGT\r\nACGT\r\n\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "ACGT"}}},
      {"empty last line with its line end",
       kLenient,
       "ACGT\r\nACGT\r\n\r\n",
       kAccepted,
       "",
       {3, 0, 4},
       {{"ACGT", "ACGT", ""}}},
      {"carriage return as the last byte",
       kStrict,
       "ACGT\r\nACG\r",
       kAccepted,
       "",
       {2, 3, 4},
       {{"ACGT", "ACG"}}},
      {"carriage return as the last byte",
       kLenient,
       "ACGT\r\nACG\r",
       kAccepted,
       "",
       {2, 3, 4},
       {{"ACGT", "ACG"}}},
  };
}

/// Line ends of carriage returns and line feeds.
inline std::vector<ReaderCase> LineEndCases() {
  return {
      // Line ends: a line feed or a second carriage return after a carriage
      // return belongs to the line end; any other byte begins the next line.
      {"a carriage return alone at every line end",
       kStrict,
       "ACGTAC\rXCGTTC\rXCCTTC\rXCGTAC\r",
       kAccepted,
       "",
       {4, 6, 6},
       {{"ACGTAC", "XCGTTC", "XCCTTC", "XCGTAC"}}},
      {"a carriage return alone at every line end",
       kLenient,
       "ACGTAC\rXCGTTC\rXCCTTC\rXCGTAC\r",
       kAccepted,
       "",
       {4, 6, 6},
       {{"ACGTAC", "XCGTTC", "XCCTTC", "XCGTAC"}}},
      {"CR CR LF", kStrict, "ACGT\r\r\nACGA\r\r\n", kStopped, Illegal(10, 2, 1), {}, {}},
      {"CR CR LF", kLenient, "ACGT\r\r\nACGA\r\r\n", kAccepted, "", {2, 4, 4}, {{"ACGT", "ACGA"}}},
      {"CR CR then a letter",
       kStrict,
       "ACGT\r\rTCGA\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "TCGA"}}},
      {"CR CR then a letter",
       kLenient,
       "ACGT\r\rTCGA\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "TCGA"}}},
      {"CR then a digit", kStrict, "ACGT\r7CGA\r\n", kStopped, Illegal(55, 2, 1), {}, {}},
      {"CR then a digit", kLenient, "ACGT\r7CGA\r\n", kAccepted, "", {2, 4, 4}, {{"ACGT", "7CGA"}}},
      {"CR then a letter", kStrict, "ACGT\rtCGA\r\n", kAccepted, "", {2, 4, 4}, {{"ACGT", "TCGA"}}},
      {"CR then a letter",
       kLenient,
       "ACGT\rtCGA\r\n",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "TCGA"}}},
      {"CR then a letter after column 1500",
       kStrict,
       Repeat('A', 1600) + "\rT" + Repeat('C', 1700) + "\r\n",
       kAccepted,
       "",
       {2, 1500, 1701},
       {{Repeat('A', 1500), "T" + Repeat('C', 1499)}},
       std::nullopt,
       UnlimitedRead{std::nullopt, {Repeat('A', 1600), "T" + Repeat('C', 1700)}}},
      {"CR then a letter after column 1500",
       kLenient,
       Repeat('A', 1600) + "\rT" + Repeat('C', 1700) + "\r\n",
       kAccepted,
       "",
       {2, 1500, 1500},
       {{Repeat('A', 1500), "T" + Repeat('C', 1499)}}},
  };
}

/// A last line without its line end.
inline std::vector<ReaderCase> FinalLineCases() {
  return {
      {"no final line end after letters",
       kStrict,
       "ACGT\r\nACGTA\r\nAC-T",
       kAccepted,
       "",
       {3, 4, 5},
       {{"ACGT", "ACGTA", "ACGT"}},
       {{"ACGT", "ACGTA", "AC-T"}}},
      {"no final line end after letters",
       kLenient,
       "ACGT\r\nACGTA\r\nAC-T",
       kAccepted,
       "",
       {3, 4, 5},
       {{"ACGT", "ACGTA", "ACGT"}},
       {{"ACGT", "ACGTA", "AC-T"}}},
      {"no final line end after a long line",
       kLenient,
       "ACGT\r\n" + Repeat('G', 1600),
       kAccepted,
       "",
       {2, 4, 1500},
       {{"ACGT", Repeat('G', 1500)}}},
      {"no final line end after only a Ctrl-Z",
       kStrict,
       "ACGT\r\nACGA\r\n\x1a",
       kStopped,
       Illegal(26, 3, 1),
       {},
       {}},
      {"no final line end after only a Ctrl-Z",
       kLenient,
       "ACGT\r\nACGA\r\n\x1a",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "ACGA"}}},
      {"no final line end after blanks and a Ctrl-Z",
       kLenient,
       "ACGT\r\nACGA\r\n \t\x1a",
       kAccepted,
       "",
       {2, 4, 4},
       {{"ACGT", "ACGA"}}},
  };
}

/// Bytes beyond the stored positions.
inline std::vector<ReaderCase> BeyondStoredCases() {
  return {
      // Beyond the stored positions every byte is still classed.
      {"a gap in a later line beyond column 1500",
       kStrict,
       "ACGT\r\n" + Repeat('c', 1600) + "-" + Repeat('C', 99) + "\r\n",
       kAccepted,
       "",
       {2, 4, 1700},
       {{"ACGT", Repeat('C', 1500)}},
       std::nullopt,
       UnlimitedRead{std::nullopt, {"ACGT", Repeat('C', 1600) + "-" + Repeat('C', 99)}}},
      {"a byte above 128 beyond column 1500",
       kStrict,
       "ACGT\r\n" + Repeat('C', 1517) + "\xc1\r\n",
       kStopped,
       Illegal(193, 2, 1518),
       {},
       {}},
  };
}

/// Every case, group after group.
inline std::vector<ReaderCase> ReaderCases() {
  std::vector<ReaderCase> cases;
  for (std::vector<ReaderCase> (*group)() :
       {&ReferenceRuleCases, &ReferenceGapCases, &LineShapeCases, &EmptyLineCases, &LengthCases,
        &CountCases, &ByteCases, &LineEndCases, &FinalLineCases, &BeyondStoredCases}) {
    std::vector<ReaderCase> more = group();
    cases.insert(cases.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
  }
  return cases;
}

}  // namespace vek::test
