#include "cli/import_command.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alignment/import_files.h"
#include "alignment/import_policy.h"
#include "alignment/read_alignment.h"
#include "base/beside_path.h"
#include "base/build_profile.h"
#include "base/located_error.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "cli/alignment_options.h"
#include "cli/choice_option.h"
#include "cli/output_files.h"
#include "cli/output_options.h"

namespace vek::cli {

namespace {

/// vek import's options, as the command line fills them. A name given for
/// two outputs is refused by the outputs themselves; ImportMisuses finds
/// the rest.
struct ImportChoices {
  std::string input;
  /// -o (empty: the alignment's name with .chr), -f and -q.
  OutputChoices output;
  std::string namesFile;
  std::string sitesFile;
  samples::AlignmentChoices alignment;
  alignment::Sites sites = alignment::Sites::kAll;
  alignment::MissingColumns missing = alignment::MissingColumns::kKeep;
  /// The program written for: its limits on sequences and positions.
  const BuildProfile* target = &kVek6Win;
};

/// The input's name without its extension, in the input's directory.
std::string DefaultOutput(const std::string& input) {
  std::size_t slash = input.find_last_of('/');
  std::size_t dot = input.find_last_of('.');
  std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  std::string stem = dot != std::string::npos && dot > baseStart ? input.substr(0, dot) : input;
  return stem + ".chr";
}

/// Every misuse the parser cannot see: `-o -`, which elsewhere means
/// standard output, names no set of files.
std::vector<std::string> ImportMisuses(const ImportChoices& choices) {
  std::vector<std::string> misuses;
  if (choices.output.output == "-") {
    misuses.emplace_back(
        "-o -: vek import writes a set of files (the sequences, their names, their sites), "
        "not standard output; -o names the sequence file");
  }
  return misuses;
}

void RunImport(const ImportChoices& choices, Streams& streams) {
  ThrowMisuses(ImportMisuses(choices));
  std::optional<InputText> text;
  try {
    text.emplace(choices.input);
  } catch (const FileReadError& error) {
    // Import words it with the name first, whatever failed; through vek's
    // one catch ladder.
    throw LocatedError(Location{}, "cannot read " + Quoted(choices.input) + ": " + error.reason(),
                       error.fault());
  }

  alignment::ImportOptions options =
      samples::ImportOptionsFor(choices.alignment, alignment::Identical::kRefuse);
  options.sites = choices.sites;
  options.missing = choices.missing;
  options.maxSequences = choices.target->maxSeq;
  options.maxColumns = choices.target->maxLen;
  options.target = choices.target->programName;

  // What the notes need of the alignment is kept; its rows go to the import.
  std::vector<std::string> warnings;
  std::string format;
  alignment::ImportResult result;
  try {
    alignment::Alignment read = alignment::ReadAlignment(text->text(), choices.alignment.format,
                                                         choices.alignment.name, TextPass(*text));
    warnings = std::move(read.warnings);
    format = std::move(read.format);
    result = alignment::ImportAlignment(std::move(read), options);
  } catch (const LocatedError& error) {
    throw error.InFile(choices.input);
  }

  const std::string chrPath =
      choices.output.output.empty() ? DefaultOutput(choices.input) : choices.output.output;
  const std::string namesPath =
      choices.namesFile.empty() ? BesidePath(chrPath, ".names") : choices.namesFile;
  const std::string sitesPath =
      choices.sitesFile.empty() ? BesidePath(chrPath, ".sites") : choices.sitesFile;
  std::vector<std::string> outputs{chrPath, namesPath};
  if (result.sitesChanged) outputs.push_back(sitesPath);
  OutputSet set(outputs, {choices.input}, choices.output.force);
  alignment::WriteSequenceFile(result, set.Stream(0));
  alignment::WriteNamesFile(result, set.Stream(1));
  if (result.sitesChanged) alignment::WriteSitesFile(result, set.Stream(2));
  set.Commit();

  if (!choices.output.quiet) {
    const std::string prefix = "vek import: ";
    std::ostream& err = streams.err;
    for (const std::string& warning : warnings) {
      err << prefix << choices.input << ": " << warning << "\n";
    }
    for (const std::string& note : result.notes) {
      err << prefix << choices.input << ": " << note << "\n";
    }
    err << prefix << "wrote " << chrPath << " (" << result.rows.size() << " sequences, "
        << result.rows.front().size() << " columns, read as " << format << "), " << namesPath;
    if (result.sitesChanged) err << ", " << sitesPath << " (original positions)";
    err << "\n";
    struct stat status {};
    if (!result.sitesChanged && choices.sitesFile.empty() &&
        ::stat(sitesPath.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      err << prefix << "note: " << sitesPath
          << " is not from this import: every column was kept, so no sites file was written\n";
    }
  }
}

}  // namespace

Command AddImportCommand(CLI::App& vek) {
  auto choices = std::make_shared<ImportChoices>();
  CLI::App* app = vek.add_subcommand(
      "import",
      "Write the sequence file the programs read (OUT.chr: one sequence per line, CR LF, the "
      "reference first) and the names beside it (OUT.names), from a FASTA, PHYLIP, NEXUS, "
      "CLUSTAL, Stockholm or MSF alignment.");
  app->footer("");
  app->add_option("ALIGNMENT", choices->input, "the alignment file")->required();
  AddOutputOption(*app, choices->output,
                  "the sequence file to write (default: the alignment's name with .chr in place "
                  "of its extension); OUT.names and OUT.sites go beside it");
  app->add_option("--names-file", choices->namesFile,
                  "the names file to write (default: OUT.names)");
  app->add_option("--sites-file", choices->sitesFile,
                  "the sites file to write, when columns are left out (default: OUT.sites)");
  AddAlignmentOptions(*app, choices->alignment, "--input-format,--format",
                      "merge each group of identical sequences into one, all names kept in the "
                      "names file");
  AddChoiceOption(*app, "--sites", choices->sites,
                  {{"all", alignment::Sites::kAll}, {"variable", alignment::Sites::kVariable}},
                  "columns to write: all (default) or variable, those where some sequence "
                  "differs from the reference");
  AddChoiceOption(*app, "--missing", choices->missing,
                  {{"reference", alignment::MissingColumns::kKeep},
                   {"complete", alignment::MissingColumns::kComplete}},
                  "reference (default): every column, a '-' or 'N' outside the reference standing "
                  "for the reference's base as the programs read it; complete: only the columns "
                  "where every sequence holds a base");
  AddChoiceOption(
      *app, "--for", choices->target,
      {{std::string(kVek6Win.programName), &kVek6Win}, {std::string(kVek5.programName), &kVek5}},
      "the program to write for: " + std::string(kVek6Win.programName) + " (default, " +
          std::to_string(kVek6Win.maxSeq) + " sequences) or " + std::string(kVek5.programName) +
          " (" + std::to_string(kVek5.maxSeq) + ")");
  AddForceFlag(*app, choices->output, Replaced::kEveryFile);
  AddQuietFlag(*app, choices->output, Silenced::kNotes);
  return Command{app, [choices](Streams& streams) { RunImport(*choices, streams); }};
}

}  // namespace vek::cli
