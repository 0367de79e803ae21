#pragma once
// Helpers the unit tests share: running phases against a results file whose
// bytes are read back, edge sets from pairs, CR LF text, and a whole run
// in-process with a pinned clock and an in-memory console.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/build_profile.h"
#include "search/tree_list.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/scratch_dir.h"

namespace vek {
class ResultsFile;
}  // namespace vek

namespace vek::test {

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

/// The bytes of the file at `path`; empty when there is none (a case's
/// optional parts). Any other failure throws FileReadError.
std::string ReadFileOrEmpty(const std::string& path);

/// The lines of `text`, without their line feeds (a case's arguments).
std::vector<std::string> Lines(const std::string& text);

/// The bytes of the process's mapping that begins at `start` held in its
/// memory (the mapping's Rss in /proc/self/smaps); 0 when there is none.
std::size_t ResidentBytes(const void* start);

/// The source tree's root and the build tree's root.
std::string SourceDir();
std::string BinaryDir();

}  // namespace vek::test
