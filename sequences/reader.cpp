#include "sequences/reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/fd_io.h"
#include "base/results_file.h"
#include "base/text.h"
#include "sequences/reader_internal.h"
#include "sequences/reference_rule.h"
#include "sequences/sequence_reading.h"

namespace vek {

namespace {

// The run figures are 16-bit; a longer line is shown as the largest figure.
constexpr std::int64_t kLongestLengthCap = 32767;

/// The sequence file, open for the reader's lifetime only, read in blocks.
/// Whatever way the reading ends, the descriptor is closed.
class SequenceFile final : public ByteSource {
 public:
  explicit SequenceFile(const SequenceFileName& input)
      : name_(input.name),
        fd_(OpenAt(input.directoryFd, name_, O_RDONLY | O_CLOEXEC, 0,
                   "cannot open sequence file " + Quoted(name_))) {}
  SequenceFile(const SequenceFile&) = delete;
  SequenceFile& operator=(const SequenceFile&) = delete;
  ~SequenceFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t Read(unsigned char* buffer, std::size_t capacity) override {
    return ReadSome(fd_, buffer, capacity, "cannot read sequence file " + Quoted(name_));
  }

  /// Closes the file on the reader's normal path, where a failure is fatal.
  void Close() {
    CloseChecked(std::exchange(fd_, -1), "cannot close sequence file " + Quoted(name_));
  }

 private:
  std::string name_;
  int fd_;
};

/// The rows into the table under the reference rule: in every row but the
/// first, a gap or an undetermined base stands for the reference's base (a
/// blank beyond the reference's end). The rows are upper-cased already.
void FillTable(const SequenceRead& read, SequenceTable& table) {
  const unsigned char* reference = table.Row(1);
  for (std::size_t r = 0; r < read.rows.size(); ++r) {
    const std::string& row = read.rows[r];
    unsigned char* cells = table.Row(static_cast<int>(r) + 1);
    for (std::size_t p = 0; p < row.size(); ++p) {
      cells[p] = static_cast<unsigned char>(
          UnderReferenceRule(row[p], static_cast<char>(reference[p]), r));
    }
  }
}

void Publish(const SequenceRead& read, RunFigures& figures) {
  figures.seqCount = static_cast<std::int16_t>(read.sequenceCount);
  figures.usedLength = static_cast<std::int16_t>(read.usedLength);
  figures.longestLength =
      static_cast<std::int16_t>(std::min(read.longestLength, kLongestLengthCap));
}

void WriteBlockHead(const std::string& name, ResultsFile& results) {
  results.WriteLine("VEK run parameters:");
  results.WriteLine("------------------");
  results.WriteLine("Input sequence file name = " + Quoted(name));
}

void WriteBlockFigures(const BuildProfile& profile, const RunFigures& figures,
                       ResultsFile& results) {
  results.Write("Number of sequences = ");
  results.WriteNumber(figures.seqCount, 2);
  results.EndLine();
  results.Write("Number of nucleotides used in calculating the distributions = ");
  results.WriteNumber(figures.usedLength, 3);
  results.EndLine();
  results.Write(profile.longestLabel);
  results.WriteNumber(figures.longestLength, 3);
  results.EndLine();
  results.WriteLine();
}

void WriteReferenceGap(const std::string& name, Console& console) {
  console.WriteLine("Illegal character `-` in line 1 of file " + Quoted(name) + ".");
}

void WriteIllegalCharacter(int byte, std::int64_t line, std::int64_t column,
                           const std::string& name, Console& console) {
  console.WriteLine("Illegal character `chr(" + std::to_string(byte) + ")` in line " +
                    std::to_string(line) + ", column " + std::to_string(column) + ", of file " +
                    Quoted(name) + ".");
}

void WriteTooMany(const BuildProfile& profile, const std::string& name, Console& console) {
  std::string limit = std::to_string(profile.maxSeq);
  console.WriteLine("WARNING: There are more than " + limit + " sequences in file " + Quoted(name) +
                    ", only " + limit + " were read.");
}

/// The check both rule sets make once the reading is over: the later phases
/// need at least two sequences. True when the run may go on.
bool CheckEnoughSequences(std::int64_t seqCount, const std::string& name, Console& console) {
  if (seqCount == 1) {
    console.WriteLine("File " + Quoted(name) +
                      " includes only one sequence. Must contain at least two sequences.");
    console.WriteLine("Program halted.");
    return false;
  }
  if (seqCount == 0) {
    console.WriteLine("Sequence file " + Quoted(name) +
                      " is empty. Must contain at least two sequences.");
    console.WriteLine("Program halted.");
    return false;
  }
  return true;
}

}  // namespace

void ClearSequenceTable(SequenceTable& table) {
  for (int row = 1; row <= kMaxSeqLimit; ++row) {
    std::fill_n(table.Row(row), kMaxLenLimit, static_cast<unsigned char>(' '));
  }
}

namespace internal {

ReadOutcome ReadSequencesInBlocks(const BuildProfile& profile, const SequenceFileName& input,
                                  SequenceTable& table, RunFigures& figures,
                                  const ReaderOutput& output, std::size_t blockSize) {
  // The profile's limits bound what the reading uses of the fixed table.
  CheckIndex(profile.maxSeq, 1, kMaxSeqLimit, "BuildProfile maxSeq");
  CheckIndex(profile.maxLen, 1, kMaxLenLimit, "BuildProfile maxLen");
  figures = RunFigures{};

  SequenceFile file(input);
  WriteBlockHead(input.name, output.results);
  const SequenceRead read = ReadSequenceBytes(
      profile.readerRules, ReadLimits{.maxSequences = profile.maxSeq, .maxStored = profile.maxLen},
      file, blockSize);
  FillTable(read, table);
  Publish(read, figures);
  Console& console = output.console;
  switch (read.end) {
    case ReadEnd::kReferenceGap:
      WriteReferenceGap(input.name, console);
      return ReadOutcome::kStopped;
    case ReadEnd::kIllegalByte:
      WriteIllegalCharacter(read.fault.byte, read.fault.sequence, read.fault.column, input.name,
                            console);
      return ReadOutcome::kStopped;
    case ReadEnd::kSequenceLimit:
      // Only the strict rules say that sequences were left unread.
      file.Close();
      if (profile.readerRules == ReaderRules::kStrict) WriteTooMany(profile, input.name, console);
      break;
    case ReadEnd::kAllRead:
      file.Close();
      break;
  }
  // The later phases need at least two sequences, whatever the rules.
  if (!CheckEnoughSequences(read.sequenceCount, input.name, console)) return ReadOutcome::kStopped;
  WriteBlockFigures(profile, figures, output.results);
  return ReadOutcome::kAccepted;
}

}  // namespace internal

ReadOutcome ReadSequences(const BuildProfile& profile, const SequenceFileName& input,
                          SequenceTable& table, RunFigures& figures, const ReaderOutput& output) {
  return internal::ReadSequencesInBlocks(profile, input, table, figures, output,
                                         internal::kSequenceBlockSize);
}

}  // namespace vek
