#include "sequences/reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/build_profile.h"
#include "base/console.h"
#include "base/console_device.h"
#include "base/fatal_error.h"
#include "base/results_file.h"
#include "sequences/reader_internal.h"
#include "sequences/sequence_reading.h"
#include "tests/support/reader_cases.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using test::CaptureResults;
using test::Crlf;
using test::kLenient;
using test::kReaderCaseFile;
using test::kStrict;
using test::NumberedLines;
using test::ReaderCase;
using test::ReaderCases;
using test::ReaderFault;
using test::ReaderSays;
using test::Repeat;
using test::ScratchDir;

const std::string& kName = kReaderCaseFile;

/// Row `row` of the table without its trailing blanks.
std::string StoredRow(const SequenceTable& table, int row) {
  std::string text(reinterpret_cast<const char*>(table.Row(row)), kMaxLenLimit);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// The console texts of the faults, written out here once so that the cases
// stay readable.
std::string ConsoleText(const ReaderSays& says) {
  if (!says.fault) return says.text;
  const ReaderFault& fault = *says.fault;
  if (fault.byte == '-') return "Illegal character `-` in line 1 of file `seq.chr`.\n";
  return "Illegal character `chr(" + std::to_string(fault.byte) + ")` in line " +
         std::to_string(fault.sequence) + ", column " + std::to_string(fault.column) +
         ", of file `seq.chr`.\n";
}

const std::string kBlockHead =
    Crlf({"VEK run parameters:", "------------------", "Input sequence file name = `seq.chr`"});

std::string Padded(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

std::string ExpectedBlock(const BuildProfile& profile, const RunFigures& figures) {
  return kBlockHead +
         Crlf({"Number of sequences = " + Padded(figures.seqCount, 2),
               "Number of nucleotides used in calculating the distributions = " +
                   Padded(figures.usedLength, 3),
               std::string(profile.longestLabel) + Padded(figures.longestLength, 3), ""});
}

const std::vector<std::size_t> kBlockSizes = {1, 2, 3, 4, 5, kSequenceBlockSize};

TEST(SequenceReaderTest, ClearSequenceTableBlanksEveryCell) {
  SequenceTable table;
  table.At(1, 1) = 'A';
  table.At(kMaxSeqLimit, kMaxLenLimit) = 'T';
  table.At(5, 700) = 0;
  ClearSequenceTable(table);
  for (int row = 1; row <= kMaxSeqLimit; ++row) {
    for (int column = 1; column <= kMaxLenLimit; ++column) {
      ASSERT_EQ(table.At(row, column), ' ') << "row " << row << ", column " << column;
    }
  }
}

// Every case is read with blocks of 1 to 5 bytes as well as the default
// block, so that each carriage return, each dropped byte and the end of the
// file fall on a block boundary in some run: the result must not change.
TEST(SequenceReaderTest, ReadsByTheProfilesRulesAtEveryBlockSize) {
  ScratchDir dir;
  for (const ReaderCase& c : ReaderCases()) {
    dir.Write(kName, c.bytes);
    for (std::size_t blockSize : kBlockSizes) {
      SCOPED_TRACE(c.label + " / " + std::string(c.profile->programName) + " / block " +
                   std::to_string(blockSize));
      SequenceTable table;
      ClearSequenceTable(table);
      RunFigures figures{99, 99, 99};
      MemoryConsoleDevice device;
      Console console(device, {});
      ReadOutcome outcome = ReadOutcome::kAccepted;
      const int descriptorsBefore = OpenDescriptors();
      std::string results = CaptureResults(dir, [&](ResultsFile& file) {
        outcome =
            internal::ReadSequencesInBlocks(*c.profile, SequenceFileName{dir.fd(), kName}, table,
                                            figures, ReaderOutput{file, console}, blockSize);
      });
      EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "sequence file left open";
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_EQ(device.output(), ConsoleText(c.console));
      if (c.outcome == ReadOutcome::kAccepted) {
        EXPECT_EQ(figures.seqCount, c.figures.seqCount);
        EXPECT_EQ(figures.usedLength, c.figures.usedLength);
        EXPECT_EQ(figures.longestLength, c.figures.longestLength);
        EXPECT_EQ(results, ExpectedBlock(*c.profile, c.figures));
      } else {
        EXPECT_EQ(results, kBlockHead);
      }
      if (c.rows) {
        for (int row = 1; row <= kMaxSeqLimit; ++row) {
          std::size_t index = static_cast<std::size_t>(row - 1);
          EXPECT_EQ(StoredRow(table, row), index < c.rows->size() ? (*c.rows)[index] : "")
              << "row " << row;
        }
      }
    }
  }
}

// The reading on its own, within the profile's limits: the rows as read
// (a gap or an 'N' still in them), the counts in full and how it ended.
TEST(SequenceReaderTest, ReadingAloneReturnsRowsCountsAndEnd) {
  for (const ReaderCase& c : ReaderCases()) {
    for (std::size_t blockSize : kBlockSizes) {
      SCOPED_TRACE(c.label + " / " + std::string(c.profile->programName) + " / block " +
                   std::to_string(blockSize));
      MemoryByteSource source(c.bytes);
      const SequenceRead read = ReadSequenceBytes(
          c.profile->readerRules,
          {.maxSequences = c.profile->maxSeq, .maxStored = c.profile->maxLen}, source, blockSize);
      EXPECT_EQ(static_cast<std::int64_t>(read.rows.size()), read.sequenceCount);
      if (c.console.fault) {
        EXPECT_EQ(read.end,
                  c.console.fault->byte == '-' ? ReadEnd::kReferenceGap : ReadEnd::kIllegalByte);
        EXPECT_EQ(read.fault.byte, c.console.fault->byte);
        EXPECT_EQ(read.fault.sequence, c.console.fault->sequence);
        EXPECT_EQ(read.fault.column, c.console.fault->column);
        continue;
      }
      EXPECT_TRUE(read.end == ReadEnd::kAllRead || read.end == ReadEnd::kSequenceLimit);
      EXPECT_EQ(
          read.end == ReadEnd::kSequenceLimit && c.profile->readerRules == ReaderRules::kStrict,
          c.console.text == test::kTooMany);
      if (c.outcome == ReadOutcome::kAccepted) {
        EXPECT_EQ(read.sequenceCount, c.figures.seqCount);
        EXPECT_EQ(read.usedLength, c.figures.usedLength);
        EXPECT_EQ(std::min<std::int64_t>(read.longestLength, 32767), c.figures.longestLength);
      } else {
        EXPECT_LT(read.sequenceCount, 2);
      }
      if (const auto& rows = c.asRead ? c.asRead : c.rows) {
        // The table's rows are blank-padded to its width; the read ones are not.
        std::vector<std::string> trimmed = read.rows;
        for (std::string& row : trimmed) row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(trimmed, *rows);
      }
    }
  }
}

// The limits are parameters: any count of sequences and of stored positions,
// or none.
TEST(SequenceReaderTest, ReadingAloneKeepsToAnyLimits) {
  struct LimitCase {
    ReaderRules rules;
    ReadLimits limits;
    std::string bytes;
    ReadEnd end;
    std::vector<std::string> rows;
    std::int64_t usedLength;
    std::int64_t longestLength;
  };
  const std::string bytes = "ACGTA\r\nCC\r\n\r\nGGGG\rT";
  const std::vector<LimitCase> cases = {
      {ReaderRules::kStrict, {2, 3}, bytes, ReadEnd::kSequenceLimit, {"ACG", "CC"}, 2, 5},
      {ReaderRules::kStrict,
       {kNoLimit, 3},
       bytes,
       ReadEnd::kAllRead,
       {"ACG", "CC", "GGG", "T"},
       1,
       5},
      {ReaderRules::kStrict,
       {kNoLimit, kNoLimit},
       bytes,
       ReadEnd::kAllRead,
       {"ACGTA", "CC", "GGGG", "T"},
       1,
       5},
      {ReaderRules::kStrict, {1, kNoLimit}, bytes, ReadEnd::kSequenceLimit, {"ACGTA"}, 5, 5},
      {ReaderRules::kLenient, {2, 3}, bytes, ReadEnd::kSequenceLimit, {"ACG", "CC"}, 2, 3},
      {ReaderRules::kLenient,
       {kNoLimit, kNoLimit},
       bytes,
       ReadEnd::kAllRead,
       {"ACGTA", "CC", "", "GGGG", "T"},
       0,
       5},
      {ReaderRules::kLenient, {kNoLimit, kNoLimit}, "", ReadEnd::kAllRead, {}, 0, 0},
      {ReaderRules::kStrict, {kNoLimit, kNoLimit}, "", ReadEnd::kAllRead, {}, 0, 0},
  };
  for (const LimitCase& c : cases) {
    for (std::size_t blockSize : kBlockSizes) {
      SCOPED_TRACE(c.bytes + " / limits " + std::to_string(c.limits.maxSequences) + ", " +
                   std::to_string(c.limits.maxStored) + " / block " + std::to_string(blockSize));
      MemoryByteSource source(c.bytes);
      const SequenceRead read = ReadSequenceBytes(c.rules, c.limits, source, blockSize);
      EXPECT_EQ(read.end, c.end);
      EXPECT_EQ(read.rows, c.rows);
      EXPECT_EQ(read.sequenceCount, static_cast<std::int64_t>(c.rows.size()));
      EXPECT_EQ(read.usedLength, c.usedLength);
      EXPECT_EQ(read.longestLength, c.longestLength);
    }
  }
}

// A fault names its line twice: as the programs count (sequence lines) and
// as an editor counts (every line end).
TEST(SequenceReaderTest, ReadingAloneLocatesAFaultInTheFile) {
  MemoryByteSource source("ACGT\r\n\r\n\r\rAC\r\n\r\nAC?T\r\n");
  const SequenceRead read = ReadSequenceBytes(ReaderRules::kStrict, {}, source, kSequenceBlockSize);
  EXPECT_EQ(read.end, ReadEnd::kIllegalByte);
  EXPECT_EQ(read.fault.byte, '?');
  EXPECT_EQ(read.fault.sequence, 3);
  EXPECT_EQ(read.fault.column, 3);
  EXPECT_EQ(read.fault.fileLine, 6);
  EXPECT_EQ(read.rows, (std::vector<std::string>{"ACGT", "AC", "AC"}));
}

// The block's exact bytes, number fields included, and a figure wider than
// its field written in full.
TEST(SequenceReaderTest, WritesTheRunParametersBlockExactly) {
  struct BlockCase {
    const BuildProfile* profile;
    std::string bytes;
    std::string expected;
  };
  const std::vector<BlockCase> cases = {
      {kStrict, "ACGT\r\nAC-T\r\n",
       Crlf({"VEK run parameters:", "------------------", "Input sequence file name = `seq.chr`",
             "Number of sequences =  2",
             "Number of nucleotides used in calculating the distributions =   4",
             "Lenghtiest sequence =   4", ""})},
      {kLenient, "ACGT\r\nAC-T\r\n",
       Crlf({"VEK run parameters:", "------------------", "Input sequence file name = `seq.chr`",
             "Number of sequences =  2",
             "Number of nucleotides used in calculating the distributions =   4",
             "Lengthiest sequence =   4", ""})},
      {kStrict, NumberedLines(10) + Repeat('A', 2000) + "\r\n" + Repeat('C', 1600) + "\r\n",
       Crlf({"VEK run parameters:", "------------------", "Input sequence file name = `seq.chr`",
             "Number of sequences = 12",
             "Number of nucleotides used in calculating the distributions =   3",
             "Lenghtiest sequence = 2000", ""})},
      {kLenient, Repeat('A', 2000) + "\r\n" + Repeat('C', 1600) + "\r\n",
       Crlf({"VEK run parameters:", "------------------", "Input sequence file name = `seq.chr`",
             "Number of sequences =  2",
             "Number of nucleotides used in calculating the distributions = 1500",
             "Lengthiest sequence = 1500", ""})},
  };
  ScratchDir dir;
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(std::string(c.profile->programName) + " / " + c.expected);
    dir.Write(kName, c.bytes);
    SequenceTable table;
    ClearSequenceTable(table);
    RunFigures figures;
    MemoryConsoleDevice device;
    Console console(device, {});
    std::string results = CaptureResults(dir, [&](ResultsFile& file) {
      EXPECT_EQ(ReadSequences(*c.profile, SequenceFileName{dir.fd(), kName}, table, figures,
                              ReaderOutput{file, console}),
                ReadOutcome::kAccepted);
    });
    EXPECT_EQ(results, c.expected);
    EXPECT_EQ(device.output(), "");
  }
}

// The name goes whole into the block and the messages, also beyond 255
// characters, and an absolute name does not depend on the directory.
TEST(SequenceReaderTest, UsesTheNameWhole) {
  ScratchDir dir;
  std::string name;
  for (char letter : {'a', 'b', 'c'}) {
    name += Repeat(letter, 100);
    ASSERT_EQ(::mkdirat(dir.fd(), name.c_str(), 0700), 0);
    name += "/";
  }
  name += "seq.chr";
  ASSERT_GT(name.size(), 255u);
  dir.Write(name, "ACGT\r\n");
  for (const std::string& given : {name, dir.PathOf(name)}) {
    SCOPED_TRACE(given);
    SequenceTable table;
    ClearSequenceTable(table);
    RunFigures figures;
    MemoryConsoleDevice device;
    Console console(device, {});
    // An absolute name must not need the directory: hand it no valid one.
    const int directoryFd = given == name ? dir.fd() : -1;
    std::string results = CaptureResults(dir, [&](ResultsFile& file) {
      EXPECT_EQ(ReadSequences(kVek6Win, SequenceFileName{directoryFd, given}, table, figures,
                              ReaderOutput{file, console}),
                ReadOutcome::kStopped);
    });
    EXPECT_EQ(results, Crlf({"VEK run parameters:", "------------------",
                             "Input sequence file name = `" + given + "`"}));
    EXPECT_EQ(device.output(), "File `" + given +
                                   "` includes only one sequence. Must contain at least two "
                                   "sequences.\nProgram halted.\n");
  }
}

TEST(SequenceReaderTest, FailedOpenOrReadIsFatalAndClosesTheFile) {
  ScratchDir dir;
  ASSERT_EQ(::mkdirat(dir.fd(), "folder", 0700), 0);
  struct FailureCase {
    std::string name;
    int error;
    std::string what;
    std::string results;  // an open that fails comes before the block
  };
  const std::vector<FailureCase> cases = {
      {"missing.chr", ENOENT,
       std::string("cannot open sequence file `missing.chr`: ") + std::strerror(ENOENT), ""},
      {"folder", EISDIR,
       std::string("cannot read sequence file `folder`: ") + std::strerror(EISDIR),
       Crlf({"VEK run parameters:", "------------------", "Input sequence file name = `folder`"})},
  };
  for (const BuildProfile* profile : {kStrict, kLenient}) {
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(std::string(profile->programName) + " / " + c.name);
      SequenceTable table;
      ClearSequenceTable(table);
      RunFigures figures;
      MemoryConsoleDevice device;
      Console console(device, {});
      const int descriptorsBefore = OpenDescriptors();
      std::string results = CaptureResults(dir, [&](ResultsFile& file) {
        try {
          ReadSequences(*profile, SequenceFileName{dir.fd(), c.name}, table, figures,
                        ReaderOutput{file, console});
          ADD_FAILURE() << "no FatalError";
        } catch (const FatalError& error) {
          EXPECT_EQ(error.number(), c.error);
          EXPECT_EQ(std::string(error.what()), c.what);
        }
      });
      EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
      EXPECT_EQ(results, c.results);
      EXPECT_EQ(device.output(), "");
    }
  }
}

}  // namespace
}  // namespace vek
