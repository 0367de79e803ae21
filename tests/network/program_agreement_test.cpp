// vek network against VEK6WIN on the same sequence files, both run as the
// real programs: every sequence file of the programs' end-to-end cases
// (tests/cases), and seeded random files with every line-end style, some
// with a bad byte. Where VEK6WIN accepts a file, vek network finds the same
// minimal sum and the same number of minimal trees; where VEK6WIN refuses
// it, vek network exits 1. Two exceptions, by design:
// - two sequences without a difference stop VEK6WIN (`Distance [a,b] = 0.
//   Program halted.`); vek network keeps them, joined by a link of length
//   0, which the test finds between the same two sequences;
// - beyond 12 sequences VEK6WIN reads only the first 12 (with a warning) and
//   vek network reads them all: it is compared on the 12 that VEK6WIN read.
// The random files also hold the two readers against each other in-process:
// the programs' table and vek network's rows agree on every compared
// position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/build_profile.h"
#include "base/console.h"
#include "base/console_device.h"
#include "base/results_file.h"
#include "network/input/chr_reader.h"
#include "network/input/input_error.h"
#include "sequences/reader.h"
#include "sequences/sequence_table.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::network {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::ScratchDir;

/// What VEK6WIN made of a sequence file.
struct ProgramResult {
  enum class Kind { kAccepted, kZeroDistance, kRefused } kind = Kind::kRefused;
  bool tooMany = false;   ///< more than 12 sequences: only the first 12 were read
  std::int64_t sum = -1;  ///< the minimal distance sum (accepted)
  std::string trees;      ///< the number of equivalent trees (accepted)
  int a = 0;              ///< the pair without a difference (zero distance)
  int b = 0;
  std::string console;
};

/// The number after `label` in `text` at or after `from`; -1 when absent.
std::int64_t NumberAfter(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t at = text.find(label, from);
  if (at == std::string::npos) return -1;
  std::size_t digit = text.find_first_not_of(' ', at + label.size());
  if (digit == std::string::npos) return -1;
  std::int64_t value = 0;
  bool any = false;
  while (digit < text.size() && text[digit] >= '0' && text[digit] <= '9') {
    value = value * 10 + (text[digit++] - '0');
    any = true;
  }
  return any ? value : -1;
}

ProgramResult RunVek6Win(const ScratchDir& dir, const std::string& name) {
  ProgramResult result;
  const ProcessResult run =
      test::RunProcess(test::ProgramPath("VEK6WIN"), {name, "agreement.out", "-o"}, dir.path(), "");
  EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
  result.console = run.out;
  result.tooMany = run.out.find("WARNING: There are more than 12 sequences") != std::string::npos;
  const std::string results = test::ReadFileOrEmpty(dir.PathOf("agreement.out"));
  if (const std::size_t zero = results.find("] = 0. Program halted."); zero != std::string::npos) {
    result.kind = ProgramResult::Kind::kZeroDistance;
    const std::size_t open = results.rfind("Distance [", zero);
    result.a = static_cast<int>(NumberAfter(results, "Distance [", open));
    result.b = static_cast<int>(NumberAfter(results, ",", open));
    return result;
  }
  result.sum = NumberAfter(results, "Minimal distance sum =");
  if (result.sum < 0) return result;
  result.kind = ProgramResult::Kind::kAccepted;
  // "* Tree #   k of   N." — N from the first tree's header.
  const std::size_t header = results.find("* Tree #");
  EXPECT_NE(header, std::string::npos) << name;
  result.trees = std::to_string(NumberAfter(results, " of", header + 8));
  return result;
}

struct NetworkResult {
  int exitCode = -1;
  std::string err;
  nlohmann::json json;
};

NetworkResult RunNetwork(const ScratchDir& dir, const std::string& name) {
  const ProcessResult run = test::RunProcess(
      test::ProgramPath("vek"), {"network", name, "--format", "json", "--quiet"}, dir.path(), "");
  NetworkResult result{run.exitCode, run.err, {}};
  if (run.exitCode == 0) result.json = nlohmann::json::parse(run.out);
  return result;
}

/// The two programs on the file `name` in `dir` must agree; returns what
/// VEK6WIN made of it.
ProgramResult ExpectAgreement(const ScratchDir& dir, const std::string& name) {
  ProgramResult program = RunVek6Win(dir, name);
  std::string compared = name;
  if (program.tooMany) {
    // The sequences VEK6WIN read: the first 12, as a file of their own.
    std::vector<std::string> rows = ParseChrRows(dir.Read(name), name);
    rows.resize(static_cast<std::size_t>(kVek6Win.maxSeq));
    std::string bytes;
    for (const std::string& row : rows) bytes += row + "\r\n";
    compared = "first12.chr";
    dir.Write(compared, bytes);
  }
  const NetworkResult network = RunNetwork(dir, compared);
  switch (program.kind) {
    case ProgramResult::Kind::kAccepted:
      EXPECT_EQ(network.exitCode, 0) << network.err;
      if (network.exitCode == 0) {
        EXPECT_EQ(network.json["minimal_sum"], program.sum);
        EXPECT_EQ(network.json["tree_count"], program.trees);
      }
      break;
    case ProgramResult::Kind::kZeroDistance: {
      EXPECT_EQ(network.exitCode, 0) << network.err;
      bool found = false;
      for (const auto& link : network.json["links"]) {
        found = found || (link["distance"] == 0 && link["a"] == std::min(program.a, program.b) &&
                          link["b"] == std::max(program.a, program.b));
      }
      EXPECT_TRUE(found) << "no link of length 0 between " << program.a << " and " << program.b;
      break;
    }
    case ProgramResult::Kind::kRefused:
      EXPECT_EQ(network.exitCode, 1) << "VEK6WIN said: " << program.console;
      EXPECT_TRUE(network.err.starts_with("vek network: " + compared)) << network.err;
      break;
  }
  return program;
}

TEST(ProgramAgreementTest, EveryEndToEndCasesSequenceFile) {
  int accepted = 0;
  int refused = 0;
  int zeroDistance = 0;
  int tooMany = 0;
  const fs::path cases = fs::path(test::SourceDir()) / "tests" / "cases";
  for (const auto& entry : fs::recursive_directory_iterator(cases)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".chr" ||
        entry.path().parent_path().filename() != "files") {
      continue;
    }
    SCOPED_TRACE(entry.path().string());
    ScratchDir dir;
    const std::string name = entry.path().filename().string();
    dir.Write(name, test::ReadFileOrEmpty(entry.path().string()));
    const ProgramResult program = ExpectAgreement(dir, name);
    accepted += program.kind == ProgramResult::Kind::kAccepted ? 1 : 0;
    refused += program.kind == ProgramResult::Kind::kRefused ? 1 : 0;
    zeroDistance += program.kind == ProgramResult::Kind::kZeroDistance ? 1 : 0;
    tooMany += program.tooMany ? 1 : 0;
  }
  // The cases hold every kind of ending; a test that found none would
  // compare nothing.
  EXPECT_GE(accepted, 5);
  EXPECT_GE(refused, 3);
  EXPECT_GE(zeroDistance, 1);
  EXPECT_GE(tooMany, 1);
}

/// A random sequence file: 1 to 12 sequences of up to 40 positions, some
/// unequal, with gaps, N's and lower case, lines ended in one style or
/// mixed, sometimes no last line end, sometimes a bad byte.
class RandomSequenceFile {
 public:
  explicit RandomSequenceFile(std::mt19937& random) : random_(random) {}

  std::string Make(std::string& description) {
    const int count = Pick(0, 9) == 0 ? 1 : Pick(2, 12);
    const int length = Pick(3, 40);
    static constexpr const char* kStyles[] = {"\r\n", "\r", "\r\r", "\n"};
    const int style = Pick(0, 4);  // 4: mixed
    std::vector<std::string> lines;
    std::string reference;
    for (int p = 0; p < length; ++p) reference += "ACGTN"[Pick(0, 19) == 0 ? 4 : Pick(0, 3)];
    for (int r = 0; r < count; ++r) {
      std::string line = reference;
      if (r > 0) {
        for (char& c : line) {
          const int roll = Pick(0, 99);
          if (roll < 25) c = "ACGT"[Pick(0, 3)];
          if (roll >= 25 && roll < 28) c = roll < 27 ? '-' : 'N';
        }
      }
      if (Pick(0, 7) == 0) line.resize(static_cast<std::size_t>(Pick(1, length)));
      if (Pick(0, 4) == 0) {
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      lines.push_back(line);
    }
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      bytes += lines[i];
      const bool last = i + 1 == lines.size();
      if (last && Pick(0, 2) == 0) break;  // no line end after the last line
      bytes += kStyles[style == 4 ? Pick(0, 2) : style];
      if (!last && style == 0 && Pick(0, 9) == 0) bytes += "\r\n";  // an empty line
    }
    description = std::to_string(count) + " sequences, line ends " +
                  (style == 4 ? std::string("mixed") : std::to_string(style));
    if (Pick(0, 4) == 0 && !bytes.empty()) {
      static constexpr char kBad[] = {' ', '1', '>', '\t', '\n', '?', '\x1a', '\x80', '\xe9', '-'};
      const char bad = kBad[Pick(0, static_cast<int>(sizeof kBad) - 1)];
      // A '-' is bad only in the reference.
      const std::size_t limit = bad == '-' ? lines[0].size() : bytes.size();
      const auto at = static_cast<std::size_t>(Pick(0, static_cast<int>(limit)));
      bytes.insert(at, 1, bad);
      description +=
          ", byte " + std::to_string(static_cast<unsigned char>(bad)) + " at " + std::to_string(at);
    }
    return bytes;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::mt19937& random_;
};

/// The programs' reader in-process: its table's compared positions, or
/// nothing when it stops the run.
std::optional<std::vector<std::string>> ProgramRows(const ScratchDir& dir,
                                                    const std::string& name) {
  SequenceTable table;
  ClearSequenceTable(table);
  RunFigures figures;
  MemoryConsoleDevice device;
  Console console(device, {});
  ReadOutcome outcome = ReadOutcome::kStopped;
  test::CaptureResults(dir, [&](ResultsFile& results) {
    outcome = ReadSequences(kVek6Win, SequenceFileName{dir.fd(), name}, table, figures,
                            ReaderOutput{results, console});
  });
  if (outcome != ReadOutcome::kAccepted) return std::nullopt;
  std::vector<std::string> rows;
  for (int r = 1; r <= figures.seqCount; ++r) {
    rows.emplace_back(reinterpret_cast<const char*>(table.Row(r)),
                      static_cast<std::size_t>(figures.usedLength));
  }
  return rows;
}

/// vek network's rows as the programs compare them: up to the shortest,
/// and in every row but the first a gap or an 'N' standing for the
/// reference's base. Nothing when vek network refuses the file.
std::optional<std::vector<std::string>> NetworkRows(const std::string& bytes) {
  std::vector<std::string> rows;
  try {
    rows = ParseChrRows(bytes, "random.chr");
  } catch (const InputError&) {
    return std::nullopt;
  }
  std::size_t shortest = rows.front().size();
  for (const std::string& row : rows) shortest = std::min(shortest, row.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    rows[r].resize(shortest);
    for (std::size_t p = 0; p < shortest && r > 0; ++p) {
      if (rows[r][p] == '-' || rows[r][p] == 'N') rows[r][p] = rows[0][p];
    }
  }
  return rows;
}

TEST(ProgramAgreementTest, RandomSequenceFilesOfEveryLineEndStyle) {
  std::mt19937 random(20261224);
  RandomSequenceFile maker(random);
  int accepted = 0;
  int refused = 0;
  int zeroDistance = 0;
  for (int file = 0; file < 300; ++file) {
    std::string description;
    const std::string bytes = maker.Make(description);
    SCOPED_TRACE("file " + std::to_string(file) + ": " + description);
    ScratchDir dir;
    dir.Write("random.chr", bytes);
    const ProgramResult program = ExpectAgreement(dir, "random.chr");
    const auto programRows = ProgramRows(dir, "random.chr");
    const auto networkRows = NetworkRows(bytes);
    ASSERT_EQ(programRows.has_value(), networkRows.has_value());
    if (programRows) {
      EXPECT_EQ(*programRows, *networkRows);
    }
    accepted += program.kind == ProgramResult::Kind::kAccepted ? 1 : 0;
    refused += program.kind == ProgramResult::Kind::kRefused ? 1 : 0;
    zeroDistance += program.kind == ProgramResult::Kind::kZeroDistance ? 1 : 0;
  }
  // Every kind of ending, often enough to have compared something.
  EXPECT_GE(accepted, 80) << refused << " refused, " << zeroDistance << " without a difference";
  EXPECT_GE(refused, 80);
  EXPECT_GE(zeroDistance, 20);
}

}  // namespace
}  // namespace vek::network
