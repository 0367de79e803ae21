#include "cli/haplotypes_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <sstream>

#include "cli/choice_option.h"
#include "cli/output_files.h"
#include "cli/sample_options.h"
#include "groups/haplotype_report.h"
#include "groups/haplotypes.h"
#include "samples/sample_input.h"

namespace vek::cli {

namespace {

/// What -o holds: the haplotypes as FASTA or as NEXUS with their traits.
enum class HaplotypesFormat { kFasta, kNexus };

struct HaplotypesSettings {
  samples::SampleChoices sample;
  HaplotypesFormat format = HaplotypesFormat::kFasta;
  std::string output;
  std::string table;
  bool force = false;
  bool quiet = false;
};

const char* const kCommand = "vek haplotypes";
const char* const kPrefix = "vek haplotypes: ";

bool ToStandardOutput(const std::string& path) { return path.empty() || path == "-"; }

void RunHaplotypes(const HaplotypesSettings& settings, Streams& streams) {
  if (ToStandardOutput(settings.output) && settings.table == "-") {
    throw LocatedError(Location{}, "the FASTA and the table cannot both go to standard output",
                       Fault::kUsage);
  }
  const samples::SampleInput input = samples::ReadSampleInput(settings.sample, kCommand);
  if (!settings.quiet) {
    for (const std::string& note : input.notes) streams.err << kPrefix << note << "\n";
  }
  const groups::HaplotypeTable table =
      groups::FindHaplotypes(input.sequences, settings.sample.missing, input.grouping);
  if (const std::string note = groups::MultipleFitNote(table); !settings.quiet && !note.empty())
    streams.err << kPrefix << note << "\n";
  std::ostringstream fasta;
  if (settings.format == HaplotypesFormat::kNexus) {
    groups::WriteHaplotypeNexus(input.sequences, table, fasta);
  } else {
    groups::WriteHaplotypeFasta(input.sequences, table, fasta);
  }
  std::ostringstream tsv;
  if (!settings.table.empty()) groups::WriteHaplotypeTsv(table, tsv);

  std::vector<OutputFile> files;
  std::string toStandardOutput;
  if (ToStandardOutput(settings.output)) {
    toStandardOutput = std::move(fasta).str();
  } else {
    files.push_back({settings.output, std::move(fasta).str()});
  }
  if (settings.table == "-") {
    toStandardOutput = std::move(tsv).str();
  } else if (!settings.table.empty()) {
    files.push_back({settings.table, std::move(tsv).str()});
  }
  if (!files.empty()) WriteOutputs(files, input.files, settings.force);
  if (!toStandardOutput.empty()) {
    streams.out << toStandardOutput;
    streams.out.flush();
    if (!streams.out) throw OutputError("cannot write to standard output", false);
  }
  if (!settings.quiet && !ToStandardOutput(settings.output)) {
    std::uint64_t samples = 0;
    for (const groups::Haplotype& haplotype : table.haplotypes) samples += haplotype.frequency;
    streams.err << kPrefix << "wrote " << settings.output << " (" << table.haplotypes.size()
                << " haplotype" << (table.haplotypes.size() == 1 ? "" : "s") << " of " << samples
                << " sample" << (samples == 1 ? "" : "s") << ")\n";
  }
}

}  // namespace

Command AddHaplotypesCommand(CLI::App& vek) {
  auto settings = std::make_shared<HaplotypesSettings>();
  CLI::App* app = vek.add_subcommand(
      "haplotypes",
      "The haplotypes of the sequences: one sequence per haplotype as FASTA, named H1, H2, ... "
      "with its count and representative, and the table of members and counts per group.");
  AddSampleOptions(*app, settings->sample);
  app->add_option("-o,--output", settings->output,
                  "the FASTA (or NEXUS) file to write (default: standard output)");
  AddChoiceOption(*app, "--format", settings->format,
                  {{"fasta", HaplotypesFormat::kFasta}, {"nexus", HaplotypesFormat::kNexus}},
                  "fasta (default): one record per haplotype; nexus: the haplotypes and a TRAITS "
                  "block of their samples per group (the frequencies as one trait without "
                  "groups), as desktop haplotype-network programs read them");
  app->add_option("--table", settings->table,
                  "also write the haplotype table (TSV: haplotype, representative, frequency, "
                  "members, a column per group) to this file, or - for standard output");
  app->add_flag("-f,--force", settings->force, "replace existing output files");
  app->add_flag("-q,--quiet", settings->quiet, "no notes, only errors");
  return Command{app, [settings](Streams& streams) { RunHaplotypes(*settings, streams); }};
}

}  // namespace vek::cli
