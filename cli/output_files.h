#pragma once
// Writing a set of output files all or none: each regular file under a
// temporary name in its own directory, renamed into place once every file is
// written; an output that is not a regular file (a device such as /dev/null,
// a pipe, anything under /dev or /proc such as /dev/stdout) is written
// directly. An existing regular file is replaced only when asked; an input
// is never overwritten.

#include <stdexcept>
#include <string>
#include <vector>

namespace vek::cli {

struct OutputFile {
  std::string path;
  std::string contents;
};

class OutputError : public std::runtime_error {
 public:
  /// `usage`: the command line asked for what cannot be done (an existing
  /// output without replacing, an input as output), not a failed write.
  OutputError(const std::string& message, bool usage)
      : std::runtime_error(message), usage_(usage) {}
  bool usage() const { return usage_; }

 private:
  bool usage_;
};

/// Writes `files`; on failure throws OutputError and leaves no new or
/// changed regular file behind. `inputs` are files that must not be
/// overwritten; `replace` allows replacing existing regular files.
void WriteOutputs(const std::vector<OutputFile>& files, const std::vector<std::string>& inputs,
                  bool replace);

}  // namespace vek::cli
