#include "tests/support/test_support.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "base/console_device.h"
#include "base/results_file.h"
#include "base/whole_file.h"
#include "run/run_driver.h"

namespace vek::test {

std::string CaptureResults(const ScratchDir& dir, const std::function<void(ResultsFile&)>& write) {
  {
    ResultsFile results(dir.fd(), "results.out");
    write(results);
    results.Close();
  }
  return dir.Read("results.out");
}

EdgeSet MakeEdgeSet(const Edges& edges) {
  EdgeSet set;
  int slot = 1;
  for (auto [a, b] : edges) {
    set[slot++] = Edge{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)};
  }
  return set;
}

std::string Crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

InProcessRun RunInProcess(const BuildProfile& profile, int directoryFd,
                          std::vector<std::string> arguments, const std::string& typed) {
  MemoryConsoleDevice console(typed);
  MemoryConsoleDevice errors;
  PinnedClock clock;
  RunEnvironment environment{.arguments = std::move(arguments),
                             .console = console,
                             .errors = errors,
                             .clock = clock,
                             .directoryFd = directoryFd};
  InProcessRun result;
  result.exitCode = RunProgram(profile, environment);
  result.console = console.output();
  result.errors = errors.output();
  return result;
}

std::string ReadFileOrEmpty(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const FileReadError& error) {
    // What a case leaves out; any other failure is the test's.
    if (error.number() == ENOENT) return "";
    throw;
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string SourceDir() { return VEK_SOURCE_DIR; }
std::string BinaryDir() { return VEK_BINARY_DIR; }

std::size_t ResidentBytes(const void* start) {
  std::ifstream smaps("/proc/self/smaps");
  const auto wanted = reinterpret_cast<std::uintptr_t>(start);
  bool inMapping = false;
  for (std::string line; std::getline(smaps, line);) {
    // A mapping's first line: "begin-end perms offset ...", in hexadecimal.
    const std::size_t dash = line.find('-');
    if (dash != std::string::npos && dash > 0 &&
        line.find_first_not_of("0123456789abcdef") == dash) {
      inMapping = std::stoull(line.substr(0, dash), nullptr, 16) == wanted;
      continue;
    }
    if (inMapping && line.starts_with("Rss:")) return std::stoull(line.substr(4)) * 1024;
  }
  return 0;
}

}  // namespace vek::test
