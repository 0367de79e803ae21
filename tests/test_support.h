#pragma once
// Helpers shared by the tests: a scratch directory, a pinned clock, and
// running phases against a results file whose bytes are read back.

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>
#include <string>

#include "profiles/build_profile.h"
#include "run/time_stamp.h"
#include "search/tree_list.h"

namespace vek {
class ResultsFile;
}  // namespace vek

namespace vek::testing {

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::string& path() const { return path_; }
  /// An open descriptor of the directory, for the *at() calls of the system.
  int fd() const { return fd_; }
  /// path() + "/" + name.
  std::string PathOf(const std::string& name) const;

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  /// Names of the directory's entries, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
  int fd_ = -1;
};

/// A clock that always shows the same moment: Friday, 7 March 1997,
/// 09:05:00.07 unless set otherwise.
class PinnedClock : public Clock {
 public:
  CalendarDate date{1997, 3, 7, 5};
  ClockTime time{9, 5, 0, 7};
  int dateReads = 0;
  int timeReads = 0;

  CalendarDate ReadDate() override {
    ++dateReads;
    return date;
  }
  ClockTime ReadTime() override {
    ++timeReads;
    return time;
  }
};

/// Creates a results file "results.out" in `dir`, hands it to `write`,
/// closes it and returns its bytes.
std::string CaptureResults(const ScratchDir& dir, const std::function<void(ResultsFile&)>& write);

/// A tree's edges as (first, second) pairs, slot 1 first.
using Edges = std::vector<std::pair<int, int>>;

/// An edge set holding `edges` in slots 1, 2, ...
EdgeSet MakeEdgeSet(const Edges& edges);

/// Lines joined with CR LF after each: Crlf({"a", ""}) == "a\r\n\r\n".
std::string Crlf(std::initializer_list<std::string> lines);

/// What an in-process run left on the console and error streams.
struct InProcessRun {
  int exitCode = -1;
  std::string console;
  std::string errors;
};

/// Runs the whole program in-process in `directoryFd`, with the pinned clock
/// and `typed` as the operator's answers.
InProcessRun RunInProcess(const BuildProfile& profile, int directoryFd,
                          std::vector<std::string> arguments, const std::string& typed = "");

/// The source tree's root and the build tree's root.
std::string SourceDir();
std::string BinaryDir();

}  // namespace vek::testing
