/*
 * Registers the shared output options with CLI11 and carries out what they imply for notes and
 * standard output. The options are bound to the caller's OutputChoices by reference and filled in
 * during parsing, so that object must outlive the parse.
 */
#include "cli/output_options.h"

#include <CLI/CLI.hpp>

#include "cli/output_files.h"

namespace vek::cli {

CLI::Option* AddOutputOption(CLI::App& app, OutputChoices& choices, std::string_view description) {
  return app.add_option("-o,--output", choices.output, std::string(description));
}

CLI::Option* AddForceFlag(CLI::App& app, OutputChoices& choices, Replaced replaced) {
  return app.add_flag("-f,--force", choices.force,
                      replaced == Replaced::kTheFile ? "replace an existing output file"
                                                     : "replace existing output files");
}

CLI::Option* AddQuietFlag(CLI::App& app, OutputChoices& choices, Silenced silenced) {
  return app.add_flag("-q,--quiet", choices.quiet,
                      silenced == Silenced::kNotes ? "no notes, only errors"
                                                   : "no progress and no notes, only errors");
}

void TellNotes(const OutputChoices& choices, std::ostream& err, std::string_view prefix,
               const std::vector<std::string>& notes) {
  if (choices.quiet) return;
  for (const std::string& note : notes) err << prefix << note << "\n";
}

void FlushStandardOutput(std::ostream& out) {
  // Buffered bytes may fail only when flushed, so the state is tested afterwards; a stream's error
  // state persists, so earlier failed writes are caught too.
  out.flush();
  if (!out) throw OutputError("cannot write to standard output", false);
}

}  // namespace vek::cli
