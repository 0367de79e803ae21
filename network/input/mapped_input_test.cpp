// Every reader of vek network's input gives, from a file mapped and let go
// of page by page behind its passes, and from standard input, what it gives
// from the same bytes in memory: the same alignment (or rows) and the same
// fault at the same place.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "alignment/read_alignment.h"
#include "base/located_error.h"
#include "base/whole_file.h"
#include "network/input/chr_reader.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

namespace vek::network {
namespace {

constexpr std::size_t kSequences = 16;
constexpr std::size_t kSites = 500000;

/// The rows of every case: bases, with a gap and an N here and there, so
/// that records are long and straddle pages wherever they fall. The file
/// is several times the largest run of pages the system may map at one
/// fault (2 MiB), so that what the passes let go of shows.
const std::vector<std::string>& Rows() {
  static const std::vector<std::string> kRows = [] {
    std::vector<std::string> rows;
    std::uint32_t state = 7;
    for (std::size_t r = 0; r < kSequences; ++r) {
      std::string row;
      for (std::size_t c = 0; c < kSites; ++c) {
        state = state * 1103515245U + 12345U;
        row += "ACGTACGTACGTACG-"[(state >> 16U) % (r == 0 ? 15 : 16)];
      }
      if (r > 0) row[r * 97] = 'N';
      rows.push_back(std::move(row));
    }
    return rows;
  }();
  return kRows;
}

std::string Name(std::size_t r) { return "seq" + std::to_string(r + 1); }

std::string Fasta(const std::string& end, std::size_t width, bool finalEnd) {
  std::string text;
  const std::vector<std::string>& rows = Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    text += ">" + Name(r) + " a description" + end;
    for (std::size_t c = 0; c < rows[r].size(); c += width) {
      text += rows[r].substr(c, width);
      if (finalEnd || r + 1 < rows.size() || c + width < rows[r].size()) text += end;
    }
  }
  return text;
}

std::string Phylip(bool interleaved) {
  const std::vector<std::string>& rows = Rows();
  std::string text = std::to_string(rows.size()) + " " + std::to_string(kSites) + "\n";
  const std::size_t width = interleaved ? 600 : kSites;
  for (std::size_t c = 0; c < kSites; c += width) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      text += (c == 0 ? Name(r) + "  " : std::string()) + rows[r].substr(c, width) + "\n";
    }
    if (interleaved) text += "\n";
  }
  return text;
}

std::string Nexus() {
  const std::vector<std::string>& rows = Rows();
  // `-` in the MATRIX without GAP=: the guard adds it, with a note.
  std::string text = "#NEXUS\n[ a comment: \xC3\xA9t\xC3\xA9 ]\nBEGIN DATA;\n  DIMENSIONS NTAX=" +
                     std::to_string(rows.size()) + " NCHAR=" + std::to_string(kSites) +
                     ";\n  FORMAT DATATYPE=DNA MISSING=?;\n  MATRIX\n";
  for (std::size_t r = 0; r < rows.size(); ++r) text += "  " + Name(r) + " " + rows[r] + "\n";
  return text + "  ;\nEND;\nBEGIN MRBAYES; set autoclose=yes; END;\n";
}

/// "name residues" lines in blocks of `width`, between `head` and `tail`.
std::string Blocks(const std::string& head, std::size_t width, const std::string& tail) {
  const std::vector<std::string>& rows = Rows();
  std::string text = head;
  for (std::size_t c = 0; c < kSites; c += width) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      text += Name(r) + "    " + rows[r].substr(c, width) + "\n";
    }
    text += "\n";
  }
  return text + tail;
}

std::string Chr(bool finalEnd) {
  std::string text;
  std::vector<std::string> rows = Rows();
  for (char& c : rows[0]) c = c == '-' ? 'N' : c;  // no gap in the reference
  for (std::size_t r = 0; r < rows.size(); ++r) {
    text += rows[r];
    if (finalEnd || r + 1 < rows.size()) text += "\r\n";
  }
  return text;
}

/// What a reading gave, as text: the alignment or rows, or the fault.
using Reading = std::function<std::string(std::string_view, TextPass)>;

std::string Fault(const LocatedError& error) {
  return "fault: " + std::string(error.what()) + " at " + std::to_string(error.line()) + ":" +
         std::to_string(error.column()) + " " + error.sequence();
}

std::string AlignmentReading(std::string_view text, TextPass pass) {
  try {
    testing::internal::CaptureStdout();  // the NEXUS library writes nothing
    const alignment::Alignment read =
        alignment::ReadAlignment(text, alignment::Format{}, alignment::NameRule::kFirstWord, pass);
    std::string shown = testing::internal::GetCapturedStdout() + read.format + "\n";
    for (const std::string& warning : read.warnings) shown += "warning: " + warning + "\n";
    for (const alignment::Sequence& s : read.sequences) {
      shown += s.name + " " + std::to_string(s.line) + " " + s.residues + "\n";
    }
    return shown;
  } catch (const LocatedError& error) {
    testing::internal::GetCapturedStdout();
    return Fault(error);
  }
}

std::string ChrReading(std::string_view text, TextPass pass) {
  try {
    std::string shown;
    for (const std::string& row : ParseChrRows(text, "in.chr", kSequenceBlockSize, pass))
      shown += row + "\n";
    return shown;
  } catch (const LocatedError& error) {
    return Fault(error);
  }
}

/// `bytes` as standard input from a pipe, written by a thread of its own.
std::string FromStandardInput(const std::string& bytes, const Reading& read) {
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) return "no pipe";
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  std::thread writer([&] {
    for (std::size_t written = 0; written < bytes.size();) {
      const ssize_t count = ::write(ends[1], bytes.data() + written, bytes.size() - written);
      if (count <= 0) break;
      written += static_cast<std::size_t>(count);
    }
    ::close(ends[1]);
  });
  std::string shown;
  {
    const InputText input("/dev/stdin");
    writer.join();
    shown = input.mapped() ? "mapped" : read(input.text(), TextPass(input));
  }
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  return shown;
}

TEST(MappedInputTest, EveryReaderReadsAMappedFileAndStandardInputAsTheBytesInMemory) {
  struct Case {
    const char* name;
    std::string bytes;
    Reading read;
  };
  std::string badByte = Fasta("\n", 60, true);
  badByte[badByte.size() - 1000] = '!';
  std::string badChr = Chr(true);
  badChr[badChr.size() - 5000] = '!';
  const std::vector<Case> cases = {
      {"FASTA, a line a sequence", Fasta("\n", kSites, true), AlignmentReading},
      {"FASTA, CR LF, lines of 61", Fasta("\r\n", 61, true), AlignmentReading},
      {"FASTA without a final line end", Fasta("\n", 70, false), AlignmentReading},
      {"FASTA, a byte refused near the end", badByte, AlignmentReading},
      {"PHYLIP sequential", Phylip(false), AlignmentReading},
      {"PHYLIP interleaved", Phylip(true), AlignmentReading},
      {"NEXUS", Nexus(), AlignmentReading},
      {"CLUSTAL", Blocks("CLUSTAL W (1.83) multiple sequence alignment\n\n", 60, ""),
       AlignmentReading},
      {"Stockholm", Blocks("# STOCKHOLM 1.0\n#=GF ID x\n", 4000, "//\n"), AlignmentReading},
      {"MSF", Blocks("x.msf MSF: 20000 Type: N Check: 0 ..\n\n//\n\n", 500, ""), AlignmentReading},
      {"sequence file, CR LF", Chr(true), ChrReading},
      {"sequence file without a final line end", Chr(false), ChrReading},
      {"sequence file, a byte refused near the end", badChr, ChrReading},
  };
  test::ScratchDir dir;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string inMemory = c.read(c.bytes, TextPass());
    ASSERT_FALSE(inMemory.starts_with("fault") &&
                 std::string(c.name).find("near the end") == std::string::npos)
        << inMemory;
    dir.Write("in", c.bytes);
    const InputText input(dir.PathOf("in"));
    ASSERT_TRUE(input.mapped());
    // Let go of a page at a time, so that every record straddles pages let
    // go of before the reader is done with the text.
    EXPECT_EQ(c.read(input.text(), TextPass(input, page)), inMemory);
    EXPECT_LT(test::ResidentBytes(input.text().data()), c.bytes.size() / 2)
        << "the passes let go of the pages behind them";
    EXPECT_EQ(FromStandardInput(c.bytes, c.read), inMemory);
  }
}

}  // namespace
}  // namespace vek::network
