// Benchmarks of the tree search: the real twelve primates, a tie-heavy
// twelve, the exhaustive search against the fast one, and a whole run of the
// windowed program as a process.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/results_file.h"
#include "search/distance_matrix.h"
#include "search/exhaustive_search_oracle.h"
#include "search/tree_list.h"
#include "search/tree_search.h"
#include "sequences/sequence_table.h"

#include "bench/heap_counter.h"

namespace vek {
namespace {

std::string PrimatesPath() { return std::string(VEK_SOURCE_DIR) + "/examples/primates12.chr"; }

/// The first `count` lines of the primates file, stored as the strict reader
/// stores them: upper case, and in rows 2 and up a '-' or an 'N' as the
/// reference's character.
struct Sequences {
  SequenceTable table;
  RunFigures figures;
};

std::unique_ptr<Sequences> ReadPrimates(int count) {
  std::ifstream file(PrimatesPath(), std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + PrimatesPath());
  auto sequences = std::make_unique<Sequences>();
  std::string line;
  int row = 0;
  int shortest = kMaxLenLimit;
  while (row < count && std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    ++row;
    const int length = std::min(static_cast<int>(line.size()), kMaxLenLimit);
    for (int p = 1; p <= kMaxLenLimit; ++p) sequences->table.At(row, p) = ' ';
    for (int p = 1; p <= length; ++p) {
      auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(line[static_cast<std::size_t>(p - 1)])));
      if (row > 1 && (c == '-' || c == 'N')) c = sequences->table.At(1, p);
      sequences->table.At(row, p) = c;
    }
    shortest = std::min(shortest, length);
  }
  sequences->figures.seqCount = static_cast<std::int16_t>(row);
  sequences->figures.usedLength = static_cast<std::int16_t>(shortest);
  sequences->figures.longestLength = static_cast<std::int16_t>(shortest);
  return sequences;
}

/// Twelve corners of the four-dimensional unit cube, 0000 to 1011, each
/// coordinate repeated `repeat` times along the sequence: the distances are
/// the Hamming distances times `repeat`.
std::unique_ptr<Sequences> Hypercube(int repeat) {
  auto sequences = std::make_unique<Sequences>();
  for (int row = 1; row <= kMaxSeqLimit; ++row) {
    const int corner = row - 1;
    for (int p = 1; p <= 4 * repeat; ++p) {
      const int coordinate = (p - 1) / repeat;
      sequences->table.At(row, p) = ((corner >> coordinate) & 1) != 0 ? 'C' : 'A';
    }
  }
  sequences->figures.seqCount = kMaxSeqLimit;
  sequences->figures.usedLength = static_cast<std::int16_t>(4 * repeat);
  sequences->figures.longestLength = sequences->figures.usedLength;
  return sequences;
}

ResultsFile NullResults() {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open /dev/null");
  return ResultsFile::ForDescriptor(fd, "/dev/null");
}

struct Search {
  DistanceMatrix distances;
  std::int16_t bound = 0;
  int seqCount = 0;
};

Search Prepare(const Sequences& sequences) {
  Search search;
  ResultsFile results = NullResults();
  if (!ComputeDistances(sequences.table, sequences.figures, search.distances, search.bound, results)) {
    throw std::runtime_error("two sequences without a difference");
  }
  search.seqCount = sequences.figures.seqCount;
  return search;
}

void BM_ComputeDistancesPrimates12(benchmark::State& state) {
  const auto sequences = ReadPrimates(12);
  ResultsFile results = NullResults();
  DistanceMatrix distances;
  std::int16_t minimalSum = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeDistances(sequences->table, sequences->figures, distances, minimalSum, results));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeDistancesPrimates12)->Unit(benchmark::kMicrosecond);

/// The fast search on `search`, the list released after each round.
void RunFastSearch(benchmark::State& state, const Search& search) {
  TreeList trees;
  std::int64_t listed = 0;
  std::int64_t bytes = 0;
  std::int16_t minimalSum = 0;
  for (auto _ : state) {
    minimalSum = search.bound;
    const std::int64_t before = HeapBytes();
    SearchMinimalTrees(search.distances, search.seqCount, minimalSum, trees);
    listed = trees.size();
    bytes = HeapBytes() - before;
    trees.ClearTrees();
  }
  state.counters["trees"] = static_cast<double>(listed);
  state.counters["minimalSum"] = minimalSum;
  state.counters["time_per_tree"] =
      benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["bytes_per_tree"] = static_cast<double>(bytes) / static_cast<double>(std::max<std::int64_t>(listed, 1));
}

void BM_SearchPrimates12(benchmark::State& state) {
  const Search search = Prepare(*ReadPrimates(12));
  RunFastSearch(state, search);
}
BENCHMARK(BM_SearchPrimates12)->Unit(benchmark::kMicrosecond);

void BM_SearchHypercube12(benchmark::State& state) {
  const Search search = Prepare(*Hypercube(static_cast<int>(state.range(0))));
  RunFastSearch(state, search);
}
BENCHMARK(BM_SearchHypercube12)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FastSearchPrimates(benchmark::State& state) {
  const Search search = Prepare(*ReadPrimates(static_cast<int>(state.range(0))));
  RunFastSearch(state, search);
}
BENCHMARK(BM_FastSearchPrimates)->DenseRange(8, 10)->Unit(benchmark::kMicrosecond);

void BM_ExhaustiveSearchPrimates(benchmark::State& state) {
  const Search search = Prepare(*ReadPrimates(static_cast<int>(state.range(0))));
  TreeList trees;
  std::int64_t listed = 0;
  std::int16_t minimalSum = 0;
  for (auto _ : state) {
    minimalSum = search.bound;
    testing::ExhaustiveSearchTrees(search.distances, search.seqCount, minimalSum, trees);
    listed = trees.size();
    trees.ClearTrees();
  }
  state.counters["trees"] = static_cast<double>(listed);
  state.counters["minimalSum"] = minimalSum;
}
BENCHMARK(BM_ExhaustiveSearchPrimates)->DenseRange(8, 9)->Unit(benchmark::kMillisecond);
// About 886 million candidates: one round is enough.
BENCHMARK(BM_ExhaustiveSearchPrimates)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

/// `VEK6WIN examples/primates12.chr <scratch>/primates12.out -o`, console to /dev/null.
void BM_WholeRunVek6WinPrimates12(benchmark::State& state) {
  const std::string program = std::string(VEK_BINARY_DIR) + "/VEK6WIN";
  char scratchTemplate[] = "/tmp/vek_bench_XXXXXX";
  const char* scratch = ::mkdtemp(scratchTemplate);
  if (scratch == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  const std::string input = PrimatesPath();
  const std::string output = std::string(scratch) + "/primates12.out";
  std::vector<std::string> arguments = {program, input, output, "-o"};
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int exitCode = 0;
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start VEK6WIN");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (exitCode != 0) {
      state.SkipWithError(("VEK6WIN ended with exit code " + std::to_string(exitCode)).c_str());
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream written(output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  state.counters["results_bytes"] = static_cast<double>(bytes.size());
  ::unlink(output.c_str());
  ::rmdir(scratch);
}
BENCHMARK(BM_WholeRunVek6WinPrimates12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vek

BENCHMARK_MAIN();
