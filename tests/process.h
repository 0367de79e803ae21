#pragma once
// Runs a real executable in a directory with piped standard streams.

#include <string>
#include <vector>

namespace vek::testing {

struct ProcessResult {
  int exitCode = -1;    ///< exit status, or 128 + signal number
  std::string out;      ///< standard output
  std::string err;      ///< standard error
};

/// Runs `program` with `arguments` in `directory`, feeding `input` to its
/// standard input (closed afterwards). `closeInput` runs it with standard
/// input closed instead.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, const std::string& input,
                         bool closeInput = false);

/// `text` with every time stamp line's date and time replaced by "<stamp>".
std::string MaskStamps(const std::string& text);

/// Path of a built program (VEK6WIN or vek5).
std::string ProgramPath(const std::string& name);

}  // namespace vek::testing
