// Whole runs of the windowed program as a process, on the real twelve
// primates and on the tie-heavy twelve hypercube corners, and the temporary
// drawing file cycle that every drawn tree goes through, alone, so that its
// share of the time per tree can be read off.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/drawing.h"
#include "report/drawing_file.h"
#include "report/drawing_grid.h"
#include "report/orientation.h"
#include "search/tree_list.h"
#include "search/tree_search.h"

#include "bench/bench_inputs.h"

namespace vek::bench {
namespace {

/// The repeat of each hypercube coordinate, as in the search benchmark.
constexpr int kHypercubeRepeat = 100;

/// The N of the last "    * Tree #   n of   N." header in `text`, which must
/// also be its n; -1 if there is no such header.
std::int64_t LastTreeCount(std::string_view text) {
  constexpr std::string_view kHeader = "    * Tree #";
  const std::size_t at = text.rfind(kHeader);
  if (at == std::string_view::npos) return -1;
  std::string_view rest = text.substr(at + kHeader.size());
  auto number = [&rest]() -> std::int64_t {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    std::int64_t value = -1;
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
      value = (value < 0 ? 0 : value * 10) + (rest.front() - '0');
      rest.remove_prefix(1);
    }
    return value;
  };
  const std::int64_t last = number();
  if (!rest.starts_with(" of")) return -1;
  rest.remove_prefix(3);
  const std::int64_t count = number();
  if (!rest.starts_with(".") || count < 0 || last != count) return -1;
  return count;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/// Runs `VEK6WIN <input> <scratch>/results.out -o` once per round, in
/// `scratch` as its working directory, standard input from /dev/null and
/// its output to /dev/null. Afterwards counts the trees in the results file.
void RunVek6Win(benchmark::State& state, const std::string& input, const ScratchDirectory& scratch) {
  const std::string program = std::string(VEK_BINARY_DIR) + "/VEK6WIN";
  const std::string results = scratch.path() + "/results.out";
  std::vector<std::string> arguments = {program, input, results, "-o"};
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, scratch.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  bool failed = false;
  for (auto _ : state) {
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        error != 0) {
      state.SkipWithError(("cannot start " + program + " (errno " + std::to_string(error) + ")").c_str());
      failed = true;
      break;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (exitCode != 0) {
      state.SkipWithError(("VEK6WIN ended with exit code " + std::to_string(exitCode)).c_str());
      failed = true;
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return;

  const std::string written = ReadWholeFile(results);
  const std::int64_t trees = LastTreeCount(written);
  if (trees < 0) {
    state.SkipWithError("no complete tree list in the results file");
    return;
  }
  state.counters["trees"] = static_cast<double>(trees);
  state.counters["results_bytes"] = static_cast<double>(written.size());
  state.counters["time_per_tree"] = benchmark::Counter(
      static_cast<double>(trees), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each of the benchmarks below is repeated and its median reported: the
// file system's state (the write-back of a whole run's results, other work on
// the machine) makes single rounds vary a lot. The cycle alone runs before
// the whole runs, so that it does not wait behind their results.

/// The temporary drawing file text of a typical tree of the hypercube
/// corners: every minimal tree is searched and oriented as a run does, and
/// the text of median length is taken.
std::string TypicalDrawingText() {
  const Search search = Prepare(*Hypercube(kHypercubeRepeat));
  TreeList trees;
  std::int16_t minimalSum = search.bound;
  SearchMinimalTrees(search.distances, search.seqCount, minimalSum, trees);
  VisitedFlags visited;
  EdgeSet orientedEdges;
  std::int64_t treeCount = 0;
  OrientTrees(search.seqCount, trees, visited, orientedEdges, treeCount);
  NodeLevel levels;
  std::vector<std::string> texts;
  for (TreeNode* node = trees.empty() ? nullptr : trees.head(); node != nullptr; node = node->next) {
    texts.push_back(DrawingFileText(node->edges, search.seqCount, levels));
  }
  if (texts.empty()) throw std::runtime_error("no tree of the hypercube corners");
  const auto median = texts.begin() + static_cast<std::ptrdiff_t>(texts.size() / 2);
  std::nth_element(texts.begin(), median, texts.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  return *median;
}

/// One cycle of the temporary drawing file as a drawn tree goes through it:
/// created exclusively in a scratch directory, the text written, read back,
/// removed.
void BM_DrawingFileCycle(benchmark::State& state) {
  try {
    const std::string text = TypicalDrawingText();
    const ScratchDirectory scratch;
    const int directoryFd = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) throw std::runtime_error("cannot open " + scratch.path());
    std::size_t readBytes = 0;
    try {
      for (auto _ : state) {
        DrawingFile file(directoryFd);
        file.Write(text);
        const std::string readBack = file.ReadAll();
        file.Remove();
        benchmark::DoNotOptimize(readBack.data());
        readBytes = readBack.size();
      }
    } catch (...) {
      ::close(directoryFd);
      throw;
    }
    ::close(directoryFd);
    if (readBytes != text.size()) throw std::runtime_error("the text read back differs in length");
    state.counters["text_bytes"] = static_cast<double>(text.size());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_DrawingFileCycle)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

/// `VEK6WIN examples/primates12.chr <scratch>/results.out -o`.
void BM_WholeRunVek6WinPrimates12(benchmark::State& state) {
  try {
    const ScratchDirectory scratch;
    RunVek6Win(state, PrimatesPath(), scratch);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_WholeRunVek6WinPrimates12)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

/// `VEK6WIN <scratch>/hypercube12.chr <scratch>/results.out -o`, the input
/// the twelve hypercube corners written as a sequence file.
void BM_WholeRunVek6WinHypercube12(benchmark::State& state) {
  try {
    const ScratchDirectory scratch;
    const std::string input = scratch.path() + "/hypercube12.chr";
    WriteSequenceFile(*Hypercube(kHypercubeRepeat), input);
    RunVek6Win(state, input, scratch);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_WholeRunVek6WinHypercube12)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);


}  // namespace
}  // namespace vek::bench
