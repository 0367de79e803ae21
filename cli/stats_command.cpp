#include "cli/stats_command.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "base/whole_file.h"
#include "cli/choice_option.h"
#include "cli/command.h"
#include "cli/output_files.h"
#include "cli/output_options.h"
#include "cli/sample_options.h"
#include "groups/traits_table.h"
#include "samples/sample_input.h"
#include "statistics/mismatch_plot.h"
#include "statistics/population_statistics.h"
#include "statistics/statistics_report.h"

namespace vek::cli {

namespace {

enum class StatsFormat { kText, kJson, kTsv, kSvg, kPng, kPdf };

/// vek stats' options, as the command line fills them.
struct StatsChoices {
  samples::SampleChoices sample;
  OutputChoices output;  ///< -o, -f and -q
  std::string mismatch;  ///< the mismatch table's file; empty: none
  std::string region;    ///< the region column of --traits; empty: none
  StatsFormat format = StatsFormat::kText;
  statistics::StatisticsSettings statistics;
};

const char* const kCommand = "vek stats";
const char* const kPrefix = "vek stats: ";

void WriteMain(const statistics::Statistics& s, StatsFormat format, std::ostream& out) {
  switch (format) {
    case StatsFormat::kJson:
      statistics::WriteStatisticsJson(s, out);
      break;
    case StatsFormat::kTsv:
      statistics::WriteStatisticsTsv(s, out);
      break;
    case StatsFormat::kSvg:
      statistics::WriteMismatchSvg(s, out);
      break;
#ifdef VEK_HAS_CAIRO
    case StatsFormat::kPng:
      statistics::WriteMismatchPng(s, out);
      break;
    case StatsFormat::kPdf:
      statistics::WriteMismatchPdf(s, out);
      break;
#else
    case StatsFormat::kPng:
    case StatsFormat::kPdf:
      break;  // not offered without cairo
#endif
    case StatsFormat::kText:
      statistics::WriteStatisticsText(s, out);
      break;
  }
}

/// Every misuse of `choices` that the parser does not see.
std::vector<std::string> StatsMisuses(const StatsChoices& choices) {
  std::vector<std::string> misuses;
  if (choices.mismatch == "-" && choices.output.ToStandardOutput()) {
    misuses.emplace_back("--mismatch - and the figures cannot both go to standard output");
  }
  for (std::string& misuse : samples::SampleMisuses(choices.sample)) {
    misuses.push_back(std::move(misuse));
  }
  return misuses;
}

/// The regions of --region, from the traits table, for `input`'s names.
std::optional<groups::Grouping> RegionsOf(const StatsChoices& choices,
                                          const samples::SampleInput& input) {
  if (choices.region.empty()) return std::nullopt;
  const std::string& traits = choices.sample.traits;
  return groups::AssignGroups(
      groups::ReadTraitsTable(ReadSmallFile(traits), traits, choices.region),
      input.sequences.names);
}

/// The figures and the mismatch table to -o and --mismatch, each a file or
/// standard output.
void WriteFigures(const StatsChoices& choices, const samples::SampleInput& input,
                  const statistics::Statistics& figures, Streams& streams) {
  const bool toStandardOutput = choices.output.ToStandardOutput();
  std::vector<std::string> paths;
  if (!toStandardOutput) paths.push_back(choices.output.output);
  if (!choices.mismatch.empty() && choices.mismatch != "-") paths.push_back(choices.mismatch);
  OutputSet outputs(paths, input.files, choices.output.force);
  std::size_t next = 0;
  if (toStandardOutput) {
    WriteMain(figures, choices.format, streams.out);
  } else {
    WriteMain(figures, choices.format, outputs.Stream(next++));
  }
  if (choices.mismatch == "-") {
    statistics::WriteMismatchTsv(figures, streams.out);
  } else if (!choices.mismatch.empty()) {
    statistics::WriteMismatchTsv(figures, outputs.Stream(next++));
  }
  outputs.Commit();
  FlushStandardOutput(streams.out);
}

void RunStats(const StatsChoices& choices, Streams& streams) {
  ThrowMisuses(StatsMisuses(choices));
  const samples::SampleInput input = samples::ReadSampleInput(choices.sample, kCommand);
  const std::optional<groups::Grouping> regions = RegionsOf(choices, input);
  TellNotes(choices.output, streams.err, kPrefix, input.notes);
  statistics::Statistics figures;
  try {
    figures = statistics::ComputeStatistics(input.sequences, choices.sample.missing, input.grouping,
                                            regions, choices.statistics);
  } catch (const statistics::RegionError& error) {
    // The regions' fault is their table's.
    throw error.InFile(choices.sample.traits);
  }
  figures.incompleteColumns = input.incompleteColumns;
  TellNotes(choices.output, streams.err, kPrefix, figures.notes);
  WriteFigures(choices, input, figures, streams);
}

}  // namespace

Command AddStatsCommand(CLI::App& vek) {
  auto choices = std::make_shared<StatsChoices>();
  CLI::App* app = vek.add_subcommand(
      "stats",
      "The figures a paper reports, overall and per group: sequences, haplotypes, segregating "
      "sites, haplotype and nucleotide diversity with their variances, Tajima's D, Fu's Fs and "
      "R2 with their p-values, the mismatch distribution and its sudden-expansion fit, and "
      "with groups the AMOVA and pairwise PhiST.");
  AddSampleOptions(*app, choices->sample);
  AddOutputOption(*app, choices->output);
  AddChoiceOption(*app, "--format", choices->format,
                  {
                      {"text", StatsFormat::kText},
                      {"json", StatsFormat::kJson},
                      {"tsv", StatsFormat::kTsv},
                      {"svg", StatsFormat::kSvg},
#ifdef VEK_HAS_CAIRO
                      {"png", StatsFormat::kPng},
                      {"pdf", StatsFormat::kPdf},
#endif
                  },
#ifdef VEK_HAS_CAIRO
                  "text (default), json, tsv (one row per group and `all`), or svg, png or pdf "
                  "(the mismatch distributions' plot)");
#else
                  "text (default), json, tsv (one row per group and `all`), or svg (the "
                  "mismatch distributions' plot; png and pdf need a vek built with cairo)");
#endif
  app->add_option("--mismatch", choices->mismatch,
                  "also write the mismatch distributions as a TSV table to FILE (- for standard "
                  "output)")
      ->option_text("FILE");
  app->add_option("--region", choices->region,
                  "a second group column of --traits, the regions that hold the groups: the "
                  "three-level AMOVA")
      ->option_text("COLUMN")
      ->needs(app->get_option("--traits"));
  app->add_option("--replicates", choices->statistics.simulations.replicates,
                  "coalescent replicates for the p-values of D, Fs and R2 and the mismatch "
                  "bootstrap (default 1000; 0: none)")
      ->option_text("N")
      ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{1000000}));
  app->add_option("--permutations", choices->statistics.permutations,
                  "permutations for the AMOVA's p-values (default 1000; 0: none)")
      ->option_text("N")
      ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{1000000}));
  app->add_option("--seed", choices->statistics.simulations.seed,
                  "the seed of the simulations and permutations (default 20260101): the same "
                  "seed gives the same figures on any number of threads")
      ->option_text("S");
  AddChoiceOption(*app, "--theta", choices->statistics.theta,
                  {{"pi", statistics::ThetaSource::kPi},
                   {"segregating", statistics::ThetaSource::kSegregating}},
                  "the simulations' theta: pi (default; the mean pairwise differences) or "
                  "segregating (Watterson's, S/a1)");
  app->add_option("--threads", choices->statistics.threads,
                  "threads for the simulations and permutations (default: every core)")
      ->option_text("N")
      ->check(CLI::Range(0, 4096));
  AddForceFlag(*app, choices->output, Replaced::kTheFile);
  AddQuietFlag(*app, choices->output, Silenced::kNotes);
  return Command{app, [choices](Streams& streams) { RunStats(*choices, streams); }};
}

}  // namespace vek::cli
