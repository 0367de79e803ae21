#include "cli/haplotypes_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <sstream>

#include "cli/choice_option.h"
#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/output_options.h"
#include "cli/sample_options.h"
#include "groups/haplotype_report.h"
#include "groups/haplotypes.h"
#include "samples/sample_input.h"

namespace vek::cli {

namespace {

/// What -o holds: the haplotypes as FASTA or as NEXUS with their traits.
enum class HaplotypesFormat { kFasta, kNexus };

/// vek haplotypes' options, as the command line fills them.
struct HaplotypesChoices {
  samples::SampleChoices sample;
  HaplotypesFormat format = HaplotypesFormat::kFasta;
  OutputChoices output;  ///< -o (the FASTA or NEXUS), -f and -q
  std::string table;     ///< --table: a file, "-" (standard output) or empty (none)
};

const char* const kCommand = "vek haplotypes";
const char* const kPrefix = "vek haplotypes: ";

/// Every misuse of `choices` that the parser does not see.
std::vector<std::string> HaplotypesMisuses(const HaplotypesChoices& choices) {
  std::vector<std::string> misuses;
  if (choices.output.ToStandardOutput() && choices.table == "-") {
    misuses.emplace_back("the FASTA and the table cannot both go to standard output");
  }
  for (std::string& misuse : samples::SampleMisuses(choices.sample)) {
    misuses.push_back(std::move(misuse));
  }
  return misuses;
}

/// The haplotypes and their table to -o and --table, each a file or
/// standard output: the files all or none, then standard output.
void WriteHaplotypes(const HaplotypesChoices& choices, const samples::SampleInput& input,
                     const groups::HaplotypeTable& table, Streams& streams) {
  std::ostringstream fasta;
  if (choices.format == HaplotypesFormat::kNexus) {
    groups::WriteHaplotypeNexus(input.sequences, table, fasta);
  } else {
    groups::WriteHaplotypeFasta(input.sequences, table, fasta);
  }
  std::ostringstream tsv;
  if (!choices.table.empty()) groups::WriteHaplotypeTsv(table, tsv);

  std::vector<OutputFile> files;
  std::string toStandardOutput;
  if (choices.output.ToStandardOutput()) {
    toStandardOutput = std::move(fasta).str();
  } else {
    files.push_back({choices.output.output, std::move(fasta).str()});
  }
  if (choices.table == "-") {
    toStandardOutput = std::move(tsv).str();
  } else if (!choices.table.empty()) {
    files.push_back({choices.table, std::move(tsv).str()});
  }
  if (!files.empty()) WriteOutputs(files, input.files, choices.output.force);
  if (!toStandardOutput.empty()) {
    streams.out << toStandardOutput;
    FlushStandardOutput(streams.out);
  }
}

void RunHaplotypes(const HaplotypesChoices& choices, Streams& streams) {
  ThrowMisuses(HaplotypesMisuses(choices));
  const samples::SampleInput input = samples::ReadSampleInput(choices.sample, kCommand);
  TellNotes(choices.output, streams.err, kPrefix, input.notes);
  const groups::HaplotypeTable table =
      groups::FindHaplotypes(input.sequences, choices.sample.missing, input.grouping);
  if (const std::string note = groups::MultipleFitNote(table); !note.empty()) {
    TellNotes(choices.output, streams.err, kPrefix, {note});
  }
  WriteHaplotypes(choices, input, table, streams);
  if (!choices.output.quiet && !choices.output.ToStandardOutput()) {
    std::uint64_t samples = 0;
    for (const groups::Haplotype& haplotype : table.haplotypes) samples += haplotype.frequency;
    streams.err << kPrefix << "wrote " << choices.output.output << " (" << table.haplotypes.size()
                << " haplotype" << (table.haplotypes.size() == 1 ? "" : "s") << " of " << samples
                << " sample" << (samples == 1 ? "" : "s") << ")\n";
  }
}

}  // namespace

Command AddHaplotypesCommand(CLI::App& vek) {
  auto choices = std::make_shared<HaplotypesChoices>();
  CLI::App* app = vek.add_subcommand(
      "haplotypes",
      "The haplotypes of the sequences: one sequence per haplotype as FASTA, named H1, H2, ... "
      "with its count and representative, and the table of members and counts per group.");
  AddSampleOptions(*app, choices->sample);
  AddOutputOption(*app, choices->output,
                  "the FASTA (or NEXUS) file to write (default: standard output)");
  AddChoiceOption(*app, "--format", choices->format,
                  {{"fasta", HaplotypesFormat::kFasta}, {"nexus", HaplotypesFormat::kNexus}},
                  "fasta (default): one record per haplotype; nexus: the haplotypes and a TRAITS "
                  "block of their samples per group (the frequencies as one trait without "
                  "groups), as desktop haplotype-network programs read them");
  app->add_option("--table", choices->table,
                  "also write the haplotype table (TSV: haplotype, representative, frequency, "
                  "members, a column per group) to this file, or - for standard output");
  AddForceFlag(*app, choices->output, Replaced::kEveryFile);
  AddQuietFlag(*app, choices->output, Silenced::kNotes);
  return Command{app, [choices](Streams& streams) { RunHaplotypes(*choices, streams); }};
}

}  // namespace vek::cli
