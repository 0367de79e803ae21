#include "tests/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "run/results_file.h"
#include "run/run_driver.h"

namespace vek::testing {

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vek-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open scratch directory");
}

ScratchDir::~ScratchDir() {
  ::close(fd_);
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them removable.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::PathOf(const std::string& name) const { return path_ + "/" + name; }

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchDir::Exists(const std::string& name) const {
  return ::faccessat(fd_, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::string> ScratchDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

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
  std::istringstream in(typed);
  std::ostringstream out;
  std::ostringstream err;
  PinnedClock clock;
  RunEnvironment environment{.arguments = std::move(arguments),
                             .consoleIn = in,
                             .consoleOut = out,
                             .errors = err,
                             .clock = clock,
                             .directoryFd = directoryFd};
  InProcessRun result;
  result.exitCode = RunProgram(profile, environment);
  result.console = out.str();
  result.errors = err.str();
  return result;
}

std::string SourceDir() { return VEK_SOURCE_DIR; }
std::string BinaryDir() { return VEK_BINARY_DIR; }

}  // namespace vek::testing
