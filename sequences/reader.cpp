#include "sequences/reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/console.h"
#include "base/fatal_error.h"
#include "base/fd_io.h"
#include "base/results_file.h"
#include "base/text.h"
#include "sequences/reader_internal.h"
#include "sequences/sequence_scan.h"

namespace vek {

namespace {

constexpr int kEndOfFile = -1;
constexpr unsigned char kCarriageReturn = 13;
// The run figures are 16-bit; a longer line is shown as the largest figure.
constexpr std::int64_t kLongestLengthCap = 32767;

/// The sequence file, open for the reader's lifetime only, handed out one
/// byte at a time from blocks of `blockSize` bytes. Whatever way the reading
/// ends, the descriptor is closed.
class SequenceFile {
 public:
  SequenceFile(const SequenceFileName& input, std::size_t blockSize)
      : name_(input.name),
        blockSize_(std::max<std::size_t>(blockSize, 1)),
        fd_(OpenAt(input.directoryFd, name_, O_RDONLY | O_CLOEXEC, 0,
                   "cannot open sequence file " + Quoted(name_))),
        block_(std::make_unique<unsigned char[]>(blockSize_)) {}
  SequenceFile(const SequenceFile&) = delete;
  SequenceFile& operator=(const SequenceFile&) = delete;
  ~SequenceFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  /// The next byte of the file (0 .. 255), or kEndOfFile after its last.
  int Next() {
    if (next_ == filled_ && !Refill()) return kEndOfFile;
    return block_[next_++];
  }

  /// The name as settled, for the reader's messages.
  const std::string& name() const { return name_; }

  /// The byte Next() would return, left in the file.
  int Peek() {
    if (next_ == filled_ && !Refill()) return kEndOfFile;
    return block_[next_];
  }

  /// Passes over the run of letters (and of '-' when `gapsAllowed`) that
  /// starts at the next byte; returns its length.
  std::int64_t SkipSequenceCharacters(bool gapsAllowed) {
    std::int64_t skipped = 0;
    while (next_ < filled_ || Refill()) {
      const std::size_t run =
          LeadingSequenceCharacters(block_.get() + next_, filled_ - next_, gapsAllowed);
      next_ += run;
      skipped += static_cast<std::int64_t>(run);
      if (next_ < filled_) break;
    }
    return skipped;
  }

  /// Passes over every byte before the next carriage return (which stays in
  /// the file) or to the end of the file.
  void SkipToCarriageReturn() {
    while (next_ < filled_ || Refill()) {
      const void* found = std::memchr(block_.get() + next_, kCarriageReturn, filled_ - next_);
      if (found != nullptr) {
        next_ = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - block_.get());
        return;
      }
      next_ = filled_;
    }
  }

  /// Closes the file on the reader's normal path, where a failure is fatal.
  void Close() {
    CloseChecked(std::exchange(fd_, -1), "cannot close sequence file " + Quoted(name_));
  }

 private:
  bool Refill() {
    if (atEnd_) return false;
    filled_ = ReadSome(fd_, block_.get(), blockSize_, "cannot read sequence file " + Quoted(name_));
    next_ = 0;
    atEnd_ = filled_ == 0;
    return !atEnd_;
  }

  std::string name_;
  std::size_t blockSize_;
  int fd_;
  std::unique_ptr<unsigned char[]> block_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool atEnd_ = false;
};

/// Only 'a' to 'z' change; bytes 128 to 255 are left as they are.
unsigned char UpperCase(int byte) {
  return static_cast<unsigned char>(byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte);
}

/// The reader's counters, wider than the run figures they end up in: a
/// line's length and an illegal byte's column are exact for any line.
struct Counts {
  std::int64_t seqCount = 0;
  std::int64_t usedLength = 0;
  std::int64_t longestLength = 0;
};

void Publish(const Counts& counts, RunFigures& figures) {
  figures.seqCount = static_cast<std::int16_t>(counts.seqCount);
  figures.usedLength = static_cast<std::int16_t>(counts.usedLength);
  figures.longestLength =
      static_cast<std::int16_t>(std::min(counts.longestLength, kLongestLengthCap));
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

/// The windowed program's rules: letters and '-' only, empty lines passed
/// over, the reference checked for gaps, at most maxSeq sequence lines.
ReadOutcome ReadStrict(const BuildProfile& profile, SequenceFile& file, SequenceTable& table,
                       RunFigures& figures, const ReaderOutput& output) {
  const std::string& name = file.name();
  Console& console = output.console;
  const int maxSeq = profile.maxSeq;
  const int maxLen = profile.maxLen;
  const unsigned char* reference = table.Row(1);
  unsigned char* row = nullptr;
  Counts counts;
  int storedCount = 0;
  std::int64_t lineLength = 0;
  bool tooMany = false;

  for (;;) {
    if (storedCount == maxLen) {
      // The rest of a long line is only classed and counted: whole runs of
      // sequence characters at once (gaps end the run in the reference line,
      // which must not hold one).
      lineLength += file.SkipSequenceCharacters(counts.seqCount > 1);
      counts.longestLength = std::max(counts.longestLength, lineLength);
    }
    const int byte = file.Next();
    if (byte == kEndOfFile) break;
    unsigned char character = UpperCase(byte);
    if (character == '-' || (character >= 'A' && character <= 'Z')) {
      if (storedCount == 0) {
        // The first sequence character of a line begins a new sequence.
        if (counts.seqCount == maxSeq) {
          tooMany = true;
          break;
        }
        ++counts.seqCount;
        row = table.Row(static_cast<int>(counts.seqCount));
      }
      if (counts.seqCount == 1 && character == '-') {
        Publish(counts, figures);
        WriteReferenceGap(name, console);
        return ReadOutcome::kStopped;
      }
      ++lineLength;
      counts.longestLength = std::max(counts.longestLength, lineLength);
      if (storedCount < maxLen) {
        ++storedCount;
        // A gap or an undetermined base stands for the reference's base.
        if ((character == '-' || character == 'N') && counts.seqCount > 1) {
          character = reference[storedCount - 1];
        }
        row[storedCount - 1] = character;
      }
    } else if (character == kCarriageReturn) {
      // The line feed of a CR LF pair, or a second carriage return, belongs
      // to this line end; any other byte begins the next line.
      if (const int following = file.Peek(); following == '\n' || following == kCarriageReturn) {
        file.Next();
      }
      if (storedCount > 0) {
        if (counts.seqCount == 1 || storedCount < counts.usedLength) {
          counts.usedLength = storedCount;
        }
      }
      storedCount = 0;
      lineLength = 0;
    } else {
      // Empty lines are not numbered: a byte before the first sequence
      // character of its line stands in the next sequence line.
      std::int64_t line = storedCount > 0 ? counts.seqCount : counts.seqCount + 1;
      Publish(counts, figures);
      WriteIllegalCharacter(byte, line, lineLength + 1, name, console);
      return ReadOutcome::kStopped;
    }
  }
  // A last line without a line end is a sequence like any other.
  if (storedCount > 0 && storedCount < counts.usedLength) counts.usedLength = storedCount;
  file.Close();
  Publish(counts, figures);

  if (tooMany) WriteTooMany(profile, name, console);
  if (!CheckEnoughSequences(counts.seqCount, name, console)) return ReadOutcome::kStopped;
  WriteBlockFigures(profile, figures, output.results);
  return ReadOutcome::kAccepted;
}

/// The console program's rules: every byte from 33 to 128 is a sequence
/// character, every line end ends a sequence (an empty one too), the row is
/// the line number, and the end of line maxSeq ends the reading.
ReadOutcome ReadLenient(const BuildProfile& profile, SequenceFile& file, SequenceTable& table,
                        RunFigures& figures, const ReaderOutput& output) {
  const std::string& name = file.name();
  Console& console = output.console;
  const int maxSeq = profile.maxSeq;
  const int maxLen = profile.maxLen;
  const unsigned char* reference = table.Row(1);
  Counts counts;
  counts.usedLength = maxLen;
  int lineNumber = 1;
  unsigned char* row = table.Row(lineNumber);
  int storedCount = 0;
  bool tooMany = false;

  while (!tooMany) {
    // Once a line has filled its row, everything up to its line end is
    // passed over.
    if (storedCount == maxLen) file.SkipToCarriageReturn();
    const int byte = file.Next();
    if (byte == kEndOfFile) break;
    unsigned char character = UpperCase(byte);
    if (character >= 33 && character <= 128) {
      if (storedCount < maxLen) {
        ++storedCount;
        if (lineNumber > 1 && (character == 'N' || character == '-')) {
          character = reference[storedCount - 1];
        }
        row[storedCount - 1] = character;
        counts.longestLength = std::max<std::int64_t>(counts.longestLength, storedCount);
      }
    } else if (character == kCarriageReturn) {
      // Ends the line as in the strict rules.
      if (const int following = file.Peek(); following == '\n' || following == kCarriageReturn) {
        file.Next();
      }
      counts.usedLength = std::min<std::int64_t>(counts.usedLength, storedCount);
      counts.seqCount = lineNumber;
      if (lineNumber == maxSeq) {
        tooMany = true;
      } else {
        ++lineNumber;
        row = table.Row(lineNumber);
        storedCount = 0;
      }
    }
    // Every other byte is passed over.
  }
  // A last line without a line end that holds a sequence character counts
  // as if a line end followed it.
  if (!tooMany && storedCount > 0) {
    counts.usedLength = std::min<std::int64_t>(counts.usedLength, storedCount);
    counts.seqCount = lineNumber;
  }
  file.Close();
  Publish(counts, figures);

  // The lenient rules check nothing while reading, but fewer than two
  // sequences leave nothing to compare: such a file ends the run with the
  // strict reader's messages.
  if (!CheckEnoughSequences(counts.seqCount, name, console)) return ReadOutcome::kStopped;
  WriteBlockFigures(profile, figures, output.results);
  return ReadOutcome::kAccepted;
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

  SequenceFile file(input, blockSize);
  WriteBlockHead(input.name, output.results);
  if (profile.readerRules == ReaderRules::kStrict) {
    return ReadStrict(profile, file, table, figures, output);
  }
  return ReadLenient(profile, file, table, figures, output);
}

}  // namespace internal

ReadOutcome ReadSequences(const BuildProfile& profile, const SequenceFileName& input,
                          SequenceTable& table, RunFigures& figures, const ReaderOutput& output) {
  return internal::ReadSequencesInBlocks(profile, input, table, figures, output,
                                         internal::kSequenceBlockSize);
}

}  // namespace vek
