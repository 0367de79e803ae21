// The import of large alignments, from the file's text to the import's
// result (ReadAlignment, then ImportAlignment as vek network asks for it:
// every sequence kept): FASTA and PHYLIP at 100,000 records of 1,000 columns,
// interleaved PHYLIP at 120,000 records in two blocks and NEXUS at 16,000
// taxa, each within 3 s. The texts are made once,
// outside the timing, from a fixed seed: every record differs from the
// others, names are distinct, FASTA wraps its lines at 60 columns. And a
// FASTA of another shape, as vek network's process 0 reads it alone: 16,000
// records of 30,000 columns (488 MB), half of them copies of an earlier
// one, within 3 s too.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/import_policy.h"
#include "alignment/read_alignment.h"

namespace {

using namespace vek::alignment;

constexpr std::size_t kColumns = 1000;

/// Residues of `count` records: a random ancestor and, per record, a few
/// changes of its own (its index spelt in bases at the start, so no two
/// are alike).
std::string Record(std::uint64_t& state, const std::string& ancestor, std::size_t index) {
  std::string residues = ancestor;
  for (std::size_t k = 0; k < 12; ++k) {
    residues[k] = "ACGT"[(index >> (2 * k)) & 3U];
  }
  for (int change = 0; change < 20; ++change) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    residues[12 + (state >> 33) % (kColumns - 12)] = "ACGT-N"[(state >> 20) % 6];
  }
  return residues;
}

std::string Ancestor(std::uint64_t& state, std::size_t columns = kColumns) {
  std::string ancestor(columns, 'A');
  for (char& c : ancestor) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    c = "ACGT"[(state >> 33) % 4];
  }
  return ancestor;
}

enum class Kind { kFasta, kPhylip, kPhylipInterleaved, kNexus };

std::string Text(Kind kind, std::size_t count) {
  std::uint64_t state = 42;
  const std::string ancestor = Ancestor(state);
  std::string text;
  text.reserve(count * (kColumns + 40));
  if (kind == Kind::kPhylip || kind == Kind::kPhylipInterleaved) {
    text += std::to_string(count) + " " + std::to_string(kColumns) + "\n";
  }
  // Interleaved: the second block, each record's second half.
  std::string second;
  if (kind == Kind::kNexus) {
    text += "#NEXUS\nbegin data;\n  dimensions ntax=" + std::to_string(count) +
            " nchar=" + std::to_string(kColumns) +
            ";\n  format datatype=dna missing=N gap=-;\n  matrix\n";
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = "seq" + std::to_string(i);
    const std::string residues = Record(state, ancestor, i);
    switch (kind) {
      case Kind::kFasta:
        text += ">" + name + " sample " + std::to_string(i) + "\n";
        for (std::size_t at = 0; at < residues.size(); at += 60) {
          text.append(residues, at, 60).append("\n");
        }
        break;
      case Kind::kPhylip:
        text.append(name).append("  ").append(residues).append("\n");
        break;
      case Kind::kPhylipInterleaved:
        text.append(name).append("  ").append(residues, 0, kColumns / 2).append("\n");
        second.append(residues, kColumns / 2).append("\n");
        break;
      case Kind::kNexus:
        text.append("  ").append(name).append(" ").append(residues).append("\n");
        break;
    }
  }
  if (kind == Kind::kNexus) text += "  ;\nend;\n";
  if (kind == Kind::kPhylipInterleaved) text.append("\n").append(second);
  return text;
}

/// `count` FASTA records of `columns` residues, wrapped at 60, each with a
/// description: about half of them copies of an earlier record, the others
/// an earlier record with one to four changes (bases, gaps, N).
std::string FastaWithCopies(std::size_t count, std::size_t columns) {
  std::uint64_t state = 7;
  const auto next = [&state](std::uint64_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state >> 33) % bound;
  };
  std::vector<std::string> records{Ancestor(state, columns)};
  std::string text;
  text.reserve(count * (columns + columns / 60 + 32));
  for (std::size_t i = 0; i < count; ++i) {
    std::string residues = records[next(records.size())];
    if (next(2) == 0) {
      for (std::uint64_t change = next(4); change < 4; ++change) {
        residues[next(columns)] = "ACGT-N"[next(6)];
      }
      records.push_back(residues);
    }
    text += ">d" + std::to_string(i) + " some description\n";
    for (std::size_t at = 0; at < residues.size(); at += 60) {
      text.append(residues, at, 60).append("\n");
    }
  }
  return text;
}

void Import(benchmark::State& state, const std::string& text, std::size_t count) {
  ImportOptions options;
  options.identical = Identical::kKeep;
  for (auto _ : state) {
    ImportResult result = ImportAlignment(ReadAlignment(text, Format{}), options);
    benchmark::DoNotOptimize(result.rows.data());
    if (result.rows.size() != count) state.SkipWithError("rows lost");
  }
  state.counters["records"] = static_cast<double>(count);
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void Import(benchmark::State& state, Kind kind) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Import(state, Text(kind, count), count);
}

void BM_ImportFasta(benchmark::State& state) { Import(state, Kind::kFasta); }
void BM_ImportPhylip(benchmark::State& state) { Import(state, Kind::kPhylip); }
void BM_ImportPhylipInterleaved(benchmark::State& state) {
  Import(state, Kind::kPhylipInterleaved);
}
void BM_ImportNexus(benchmark::State& state) { Import(state, Kind::kNexus); }
void BM_ImportFastaCopies(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Import(state, FastaWithCopies(count, static_cast<std::size_t>(state.range(1))), count);
}

BENCHMARK(BM_ImportFasta)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportPhylip)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportPhylipInterleaved)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportNexus)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportFastaCopies)->Args({16000, 30000})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
