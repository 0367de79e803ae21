#include "cli/import_command.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstring>
#include <memory>
#include <optional>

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

namespace vek::cli {

namespace {

struct ImportSettings {
  std::string input;
  std::string output;
  std::string namesFile;
  std::string sitesFile;
  AlignmentChoices alignment;
  alignment::Sites sites = alignment::Sites::kAll;
  alignment::MissingColumns missing = alignment::MissingColumns::kKeep;
  /// The program written for: its limits on sequences and positions.
  const BuildProfile* target = &kVek6Win;
  bool force = false;
  bool quiet = false;
};

/// The input's name without its extension, in the input's directory.
std::string DefaultOutput(const std::string& input) {
  std::size_t slash = input.find_last_of('/');
  std::size_t dot = input.find_last_of('.');
  std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  std::string stem = dot != std::string::npos && dot > baseStart ? input.substr(0, dot) : input;
  return stem + ".chr";
}

int RunImport(const ImportSettings& settings, Streams& streams) {
  std::optional<InputText> text;
  try {
    text.emplace(settings.input);
  } catch (const FileReadError& error) {
    // Import words it with the name first, whatever failed; through vek's
    // one catch ladder.
    throw LocatedError(Location{}, "cannot read " + Quoted(settings.input) + ": " + error.reason(),
                       error.fault());
  }

  alignment::ImportOptions options =
      ImportOptionsFor(settings.alignment, alignment::Identical::kRefuse);
  options.sites = settings.sites;
  options.missing = settings.missing;
  options.maxSequences = settings.target->maxSeq;
  options.maxColumns = settings.target->maxLen;
  options.target = settings.target->programName;

  // What the notes need of the alignment is kept; its rows go to the import.
  std::vector<std::string> warnings;
  std::string format;
  alignment::ImportResult result;
  try {
    alignment::Alignment read = alignment::ReadAlignment(text->text(), settings.alignment.format,
                                                         settings.alignment.name, TextPass(*text));
    warnings = std::move(read.warnings);
    format = std::move(read.format);
    result = alignment::ImportAlignment(std::move(read), options);
  } catch (const LocatedError& error) {
    throw error.InFile(settings.input);
  }

  const std::string chrPath =
      settings.output.empty() ? DefaultOutput(settings.input) : settings.output;
  const std::string namesPath =
      settings.namesFile.empty() ? BesidePath(chrPath, ".names") : settings.namesFile;
  const std::string sitesPath =
      settings.sitesFile.empty() ? BesidePath(chrPath, ".sites") : settings.sitesFile;
  std::vector<std::string> outputs{chrPath, namesPath};
  if (result.sitesChanged) outputs.push_back(sitesPath);
  OutputSet set(outputs, {settings.input}, settings.force);
  alignment::WriteSequenceFile(result, set.Stream(0));
  alignment::WriteNamesFile(result, set.Stream(1));
  if (result.sitesChanged) alignment::WriteSitesFile(result, set.Stream(2));
  set.Commit();

  if (!settings.quiet) {
    const std::string prefix = "vek import: ";
    std::ostream& err = streams.err;
    for (const std::string& warning : warnings) {
      err << prefix << settings.input << ": " << warning << "\n";
    }
    for (const std::string& note : result.notes) {
      err << prefix << settings.input << ": " << note << "\n";
    }
    err << prefix << "wrote " << chrPath << " (" << result.rows.size() << " sequences, "
        << result.rows.front().size() << " columns, read as " << format << "), " << namesPath;
    if (result.sitesChanged) err << ", " << sitesPath << " (original positions)";
    err << "\n";
    struct stat status {};
    if (!result.sitesChanged && settings.sitesFile.empty() &&
        ::stat(sitesPath.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      err << prefix << "note: " << sitesPath
          << " is not from this import: every column was kept, so no sites file was written\n";
    }
  }
  return kExitSuccess;
}

}  // namespace

Command AddImportCommand(CLI::App& vek) {
  auto settings = std::make_shared<ImportSettings>();
  CLI::App* app = vek.add_subcommand(
      "import",
      "Write the sequence file the programs read (OUT.chr: one sequence per line, CR LF, the "
      "reference first) and the names beside it (OUT.names), from a FASTA, PHYLIP, NEXUS, "
      "CLUSTAL, Stockholm or MSF alignment.");
  app->footer("");
  app->add_option("ALIGNMENT", settings->input, "the alignment file")->required();
  app->add_option("-o,--output", settings->output,
                  "the sequence file to write (default: the alignment's name with .chr in place "
                  "of its extension); OUT.names and OUT.sites go beside it");
  app->add_option("--names-file", settings->namesFile,
                  "the names file to write (default: OUT.names)");
  app->add_option("--sites-file", settings->sitesFile,
                  "the sites file to write, when columns are left out (default: OUT.sites)");
  AddAlignmentOptions(*app, settings->alignment, "--input-format,--format",
                      "merge each group of identical sequences into one, all names kept in the "
                      "names file");
  AddChoiceOption(*app, "--sites", settings->sites,
                  {{"all", alignment::Sites::kAll}, {"variable", alignment::Sites::kVariable}},
                  "columns to write: all (default) or variable, those where some sequence "
                  "differs from the reference");
  AddChoiceOption(*app, "--missing", settings->missing,
                  {{"reference", alignment::MissingColumns::kKeep},
                   {"complete", alignment::MissingColumns::kComplete}},
                  "reference (default): every column, a '-' or 'N' outside the reference standing "
                  "for the reference's base as the programs read it; complete: only the columns "
                  "where every sequence holds a base");
  AddChoiceOption(
      *app, "--for", settings->target,
      {{std::string(kVek6Win.programName), &kVek6Win}, {std::string(kVek5.programName), &kVek5}},
      "the program to write for: " + std::string(kVek6Win.programName) + " (default, " +
          std::to_string(kVek6Win.maxSeq) + " sequences) or " + std::string(kVek5.programName) +
          " (" + std::to_string(kVek5.maxSeq) + ")");
  app->add_flag("-f,--force", settings->force, "replace existing output files");
  app->add_flag("-q,--quiet", settings->quiet, "no notes, only errors");
  return Command{app, [settings](Streams& streams) { return RunImport(*settings, streams); }};
}

}  // namespace vek::cli
