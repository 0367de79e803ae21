// Whole runs of the windowed program as a process, on the real twelve
// primates and on the tie-heavy twelve hypercube corners, and the temporary
// drawing file cycle that every drawn tree goes through, alone, so that its
// share of the time per tree can be read off. The per-tree runs set a whole
// run's time per tree against its floor, measured in the same directory
// between the runs, at 12, 400 and 1500 positions: the cycle once per tree
// and the run's own results bytes written as the run writes them.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/whole_file.h"
#include "bench/bench_inputs.h"
#include "search/tree_list.h"
#include "search/tree_search.h"
#include "tree_drawing/drawing.h"
#include "tree_drawing/drawing_file.h"
#include "tree_drawing/drawing_grid.h"
#include "tree_drawing/orientation.h"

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

/// `VEK6WIN <input> <scratch>/results.out -o` (or other arguments after the
/// program's name), ready to be started again and again in `scratch` as its
/// working directory, standard input from /dev/null and its output to
/// /dev/null.
class ProgramRun {
 public:
  ProgramRun(const std::string& input, const ScratchDirectory& scratch)
      : ProgramRun("VEK6WIN", {input, scratch.path() + "/results.out", "-o"}, scratch) {}
  ProgramRun(const std::string& name, const std::vector<std::string>& arguments,
             const ScratchDirectory& scratch)
      : program_(std::string(VEK_BINARY_DIR) + "/" + name), arguments_{program_} {
    arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
    for (auto& a : arguments_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addchdir_np(&actions_, scratch.path().c_str());
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() { posix_spawn_file_actions_destroy(&actions_); }

  /// Runs the program once and waits for its end; its exit code, or 128 +
  /// the signal that ended it. Throws std::runtime_error if it cannot start.
  int Run() {
    pid_t pid = 0;
    if (const int error =
            posix_spawn(&pid, program_.c_str(), &actions_, nullptr, argv_.data(), environ);
        error != 0) {
      throw std::runtime_error("cannot start " + program_ + " (errno " + std::to_string(error) +
                               ")");
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  std::string program_;
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  posix_spawn_file_actions_t actions_{};
};

/// The trees listed in the results file that a run left in `scratch`, and
/// the counters that show them; false (the benchmark skipped) if the list is
/// not complete.
bool CountListedTrees(benchmark::State& state, const ScratchDirectory& scratch) {
  const std::string written = ReadWholeFile(scratch.path() + "/results.out");
  const std::int64_t trees = LastTreeCount(written);
  if (trees < 0) {
    state.SkipWithError("no complete tree list in the results file");
    return false;
  }
  state.counters["trees"] = static_cast<double>(trees);
  state.counters["results_bytes"] = static_cast<double>(written.size());
  state.counters["time_per_tree"] =
      benchmark::Counter(static_cast<double>(trees), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  return true;
}

/// Runs `VEK6WIN <input> <scratch>/results.out -o` once per round.
/// Afterwards counts the trees in the results file.
void RunVek6Win(benchmark::State& state, const std::string& input,
                const ScratchDirectory& scratch) {
  ProgramRun run(input, scratch);
  for (auto _ : state) {
    if (const int exitCode = run.Run(); exitCode != 0) {
      state.SkipWithError(("VEK6WIN ended with exit code " + std::to_string(exitCode)).c_str());
      return;
    }
  }
  CountListedTrees(state, scratch);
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
  ListOrientedTrees(search, trees);
  NodeLevel levels;
  std::vector<std::string> texts;
  for (const EdgeSet& edges : trees) {
    texts.push_back(DrawingFileText(edges, search.seqCount, levels));
  }
  if (texts.empty()) throw std::runtime_error("no tree of the hypercube corners");
  const auto median = texts.begin() + static_cast<std::ptrdiff_t>(texts.size() / 2);
  std::nth_element(texts.begin(), median, texts.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  return *median;
}

/// One cycle of the temporary drawing file as a drawn tree goes through it:
/// created exclusively in the directory, `text` written, read back, removed.
/// Throws std::runtime_error (or FatalError) when the cycle fails.
void DrawingFileCycle(int directoryFd, const std::string& text) {
  DrawingFile file(directoryFd);
  file.Write(text);
  const std::string readBack = file.ReadAll();
  file.Remove();
  benchmark::DoNotOptimize(readBack.data());
  if (readBack.size() != text.size())
    throw std::runtime_error("the text read back differs in length");
}

void BM_DrawingFileCycle(benchmark::State& state) {
  try {
    const std::string text = TypicalDrawingText();
    const ScratchDirectory scratch;
    for (auto _ : state) DrawingFileCycle(scratch.fd(), text);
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

/// The floor of a run that drew `trees` trees into `results`: per tree one
/// temporary drawing file cycle of `text`, and the results bytes written
/// into a fresh file of the same directory in the run's own way (its share
/// per tree gathered, handed to the file 64 KiB at a time); the file is
/// removed again afterwards, outside the time returned, in seconds.
double FloorRun(const ScratchDirectory& scratch, const std::string& text, std::string_view results,
                std::int64_t trees) {
  constexpr std::size_t kChunk = std::size_t{64} * 1024;
  const std::string path = scratch.path() + "/floor.out";
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  std::string buffer;
  buffer.reserve(2 * kChunk);
  const auto writeAll = [fd, &path](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd, bytes.data(), bytes.size());
      if (written <= 0) throw std::runtime_error("cannot write " + path);
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  };
  const auto share = static_cast<std::size_t>(static_cast<std::int64_t>(results.size()) / trees);
  for (std::int64_t i = 0; i < trees; ++i) {
    DrawingFileCycle(scratch.fd(), text);
    const std::string_view part =
        i + 1 < trees ? results.substr(0, share) : results;  // the last takes the rest
    buffer.append(part);
    results.remove_prefix(part.size());
    if (buffer.size() >= kChunk) {
      writeAll(buffer);
      buffer.clear();
    }
  }
  writeAll(buffer);
  if (::close(fd) != 0) throw std::runtime_error("cannot close " + path);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::unlink(path.c_str());
  return seconds;
}

/// A whole run of the twelve hypercube corners at `state.range(0)` positions
/// per round (the time measured), and after each run, in the same
/// directory, its floor (FloorRun), timed apart: `per_tree_over_floor` is
/// the whole run's time over its floor's, how close the run comes to what
/// the file system alone costs for the same work; `per_tree_over_cycle`
/// sets it against the drawing file cycles alone. The floor follows the
/// run, so that it meets the file system as the run left it (its results
/// file still being written back).
void BM_WholeRunPerTree(benchmark::State& state) {
  try {
    const int positions = static_cast<int>(state.range(0));
    if (positions % 4 != 0) throw std::runtime_error("positions must be a multiple of 4");
    const ScratchDirectory scratch;
    const std::string input = scratch.path() + "/hypercube12.chr";
    WriteSequenceFile(*Hypercube(positions / 4), input);
    const std::string text = TypicalDrawingText();
    ProgramRun run(input, scratch);
    double runSeconds = 0;
    double cycleSeconds = 0;
    double floorSeconds = 0;
    std::int64_t cycles = 0;
    std::int64_t trees = 0;
    std::string resultsBytes;
    const std::string results = scratch.path() + "/results.out";
    for (auto _ : state) {
      // Each round writes a results file afresh, as a first run does: the
      // previous round's is removed outside the time measured.
      ::unlink(results.c_str());
      const auto start = std::chrono::steady_clock::now();
      const int exitCode = run.Run();
      const auto end = std::chrono::steady_clock::now();
      const double seconds = std::chrono::duration<double>(end - start).count();
      state.SetIterationTime(seconds);
      runSeconds += seconds;
      if (exitCode != 0) {
        state.SkipWithError(("VEK6WIN ended with exit code " + std::to_string(exitCode)).c_str());
        return;
      }
      if (trees == 0) {
        resultsBytes = ReadWholeFile(results);
        trees = LastTreeCount(resultsBytes);
      }
      if (trees <= 0) {
        state.SkipWithError("no complete tree list in the results file");
        return;
      }
      const auto cycleStart = std::chrono::steady_clock::now();
      for (std::int64_t i = 0; i < trees; ++i) DrawingFileCycle(scratch.fd(), text);
      cycleSeconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - cycleStart).count();
      floorSeconds += FloorRun(scratch, text, resultsBytes, trees);
      cycles += trees;
    }
    if (!CountListedTrees(state, scratch)) return;
    const double cycle = cycleSeconds / static_cast<double>(cycles);
    state.counters["cycle_seconds"] = cycle;
    state.counters["floor_seconds"] = floorSeconds / static_cast<double>(cycles);
    state.counters["per_tree_over_cycle"] = runSeconds / static_cast<double>(cycles) / cycle;
    state.counters["per_tree_over_floor"] = runSeconds / floorSeconds;
    state.counters["positions"] = positions;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
/// `VEK6WIN star.chr <out> -o` on twelve equidistant sequences (12^10
/// minimal trees, which no memory holds), with no limit (argument 0) or
/// under an address-space limit of `state.range(0)` MiB: the run must end
/// with the memory-exhausted error at once. (Its resident memory is checked
/// by the fault test: a child started from this large process would show
/// this process's resident set as its own largest.)
void BM_WholeRunTooManyTrees(benchmark::State& state) {
  try {
    const ScratchDirectory scratch;
    const std::string input = scratch.path() + "/star.chr";
    {
      std::string text;
      for (int s = 0; s < 12; ++s) {
        std::string line(12, 'A');
        line[static_cast<std::size_t>(s)] = 'C';
        text += line + "\r\n";
      }
      std::ofstream file(input, std::ios::binary | std::ios::trunc);
      file << text;
      if (!file) throw std::runtime_error("cannot write " + input);
    }
    ProgramRun run(input, scratch);
    // The child inherits the limit, set on this process around each start.
    rlimit unlimited{};
    if (::getrlimit(RLIMIT_AS, &unlimited) != 0) throw std::runtime_error("getrlimit failed");
    rlimit limited = unlimited;
    if (state.range(0) > 0) limited.rlim_cur = static_cast<rlim_t>(state.range(0)) << 20;
    for (auto _ : state) {
      ::setrlimit(RLIMIT_AS, &limited);
      const int exitCode = run.Run();
      ::setrlimit(RLIMIT_AS, &unlimited);
      if (exitCode != 203) {
        state.SkipWithError(("VEK6WIN ended with exit code " + std::to_string(exitCode)).c_str());
        return;
      }
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_WholeRunTooManyTrees)->Arg(0)->Arg(3072)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WholeRunPerTree)
    ->Arg(12)
    ->Arg(400)
    ->Arg(1500)
    ->UseManualTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vek::bench
