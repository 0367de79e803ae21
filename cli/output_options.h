#pragma once
// What every command writes by: -o (the file, or standard output), -f
// (replace what is there) and -q (no notes), declared here once, each
// command giving the words that fit it; and the notes and standard output
// as -q and a failed write have them.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vek::cli {

/// -o, -f and -q as given.
struct OutputChoices {
  std::string output;  ///< -o; empty (not given) or "-": standard output
  bool force = false;  ///< -f: replace existing files
  bool quiet = false;  ///< -q: no notes (and no progress)

  /// Whether -o names standard output.
  bool ToStandardOutput() const { return output.empty() || output == "-"; }
};

/// -o's words where it names one file or standard output.
inline constexpr std::string_view kOutputFileText = "the file to write (default: standard output)";

/// Adds -o,--output for `choices`.
CLI::Option* AddOutputOption(CLI::App& app, OutputChoices& choices,
                             std::string_view description = kOutputFileText);

/// What -f may replace: the one file of -o, or every file a command writes.
enum class Replaced { kTheFile, kEveryFile };

/// Adds -f,--force for `choices`.
CLI::Option* AddForceFlag(CLI::App& app, OutputChoices& choices, Replaced replaced);

/// What -q silences: the notes, or the progress and the notes.
enum class Silenced { kNotes, kProgressAndNotes };

/// Adds -q,--quiet for `choices`.
CLI::Option* AddQuietFlag(CLI::App& app, OutputChoices& choices, Silenced silenced);

/// Writes each of `notes` on a line of `err` after `prefix` ("vek stats: "),
/// none under -q.
void TellNotes(const OutputChoices& choices, std::ostream& err, std::string_view prefix,
               const std::vector<std::string>& notes);

/// Flushes `out`, the standard output written to; throws OutputError when
/// any of it could not be written.
void FlushStandardOutput(std::ostream& out);

}  // namespace vek::cli
