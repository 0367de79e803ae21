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
#include "cli/output_files.h"
#include "cli/sample_options.h"
#include "groups/traits_table.h"
#include "samples/sample_input.h"
#include "statistics/mismatch_plot.h"
#include "statistics/population_statistics.h"
#include "statistics/statistics_report.h"

namespace vek::cli {

namespace {

enum class StatsFormat { kText, kJson, kTsv, kSvg, kPng, kPdf };

struct StatsSettings {
  samples::SampleChoices sample;
  std::string output;
  std::string mismatch;  ///< the mismatch table's file; empty: none
  std::string region;    ///< the region column of --traits; empty: none
  StatsFormat format = StatsFormat::kText;
  statistics::StatisticsSettings statistics;
  bool force = false;
  bool quiet = false;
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

void RunStats(const StatsSettings& settings, Streams& streams) {
  const bool toStandardOutput = settings.output.empty() || settings.output == "-";
  if (settings.mismatch == "-" && toStandardOutput) {
    throw LocatedError(Location{}, "--mismatch - and the figures cannot both go to standard output",
                       Fault::kUsage);
  }
  const samples::SampleInput input = samples::ReadSampleInput(settings.sample, kCommand);
  std::optional<groups::Grouping> regions;
  if (!settings.region.empty()) {
    const groups::TraitTable table = groups::ReadTraitsTable(
        ReadSmallFile(settings.sample.traits), settings.sample.traits, settings.region);
    regions = groups::AssignGroups(table, input.sequences.names);
  }
  if (!settings.quiet) {
    for (const std::string& note : input.notes) streams.err << kPrefix << note << "\n";
  }
  statistics::Statistics figures;
  try {
    figures = statistics::ComputeStatistics(input.sequences, settings.sample.missing,
                                            input.grouping, regions, settings.statistics);
  } catch (const statistics::RegionError& error) {
    throw error.InFile(settings.sample.traits);
  }
  figures.incompleteColumns = input.incompleteColumns;
  if (!settings.quiet) {
    for (const std::string& note : figures.notes) streams.err << kPrefix << note << "\n";
  }
  std::vector<std::string> paths;
  if (!toStandardOutput) paths.push_back(settings.output);
  if (!settings.mismatch.empty() && settings.mismatch != "-") paths.push_back(settings.mismatch);
  OutputSet outputs(paths, input.files, settings.force);
  std::size_t next = 0;
  if (toStandardOutput) {
    WriteMain(figures, settings.format, streams.out);
  } else {
    WriteMain(figures, settings.format, outputs.Stream(next++));
  }
  if (settings.mismatch == "-") {
    statistics::WriteMismatchTsv(figures, streams.out);
  } else if (!settings.mismatch.empty()) {
    statistics::WriteMismatchTsv(figures, outputs.Stream(next++));
  }
  outputs.Commit();
  streams.out.flush();
  if (!streams.out) throw OutputError("cannot write to standard output", false);
}

}  // namespace

Command AddStatsCommand(CLI::App& vek) {
  auto settings = std::make_shared<StatsSettings>();
  CLI::App* app = vek.add_subcommand(
      "stats",
      "The figures a paper reports, overall and per group: sequences, haplotypes, segregating "
      "sites, haplotype and nucleotide diversity with their variances, Tajima's D, Fu's Fs and "
      "R2 with their p-values, the mismatch distribution and its sudden-expansion fit, and "
      "with groups the AMOVA and pairwise PhiST.");
  AddSampleOptions(*app, settings->sample);
  app->add_option("-o,--output", settings->output, "the file to write (default: standard output)");
  AddChoiceOption(*app, "--format", settings->format,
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
  app->add_option("--mismatch", settings->mismatch,
                  "also write the mismatch distributions as a TSV table to FILE (- for standard "
                  "output)")
      ->option_text("FILE");
  app->add_option("--region", settings->region,
                  "a second group column of --traits, the regions that hold the groups: the "
                  "three-level AMOVA")
      ->option_text("COLUMN")
      ->needs(app->get_option("--traits"));
  app->add_option("--replicates", settings->statistics.simulations.replicates,
                  "coalescent replicates for the p-values of D, Fs and R2 and the mismatch "
                  "bootstrap (default 1000; 0: none)")
      ->option_text("N")
      ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{1000000}));
  app->add_option("--permutations", settings->statistics.permutations,
                  "permutations for the AMOVA's p-values (default 1000; 0: none)")
      ->option_text("N")
      ->check(CLI::Range(std::uint64_t{0}, std::uint64_t{1000000}));
  app->add_option("--seed", settings->statistics.simulations.seed,
                  "the seed of the simulations and permutations (default 20260101): the same "
                  "seed gives the same figures on any number of threads")
      ->option_text("S");
  AddChoiceOption(*app, "--theta", settings->statistics.theta,
                  {{"pi", statistics::ThetaSource::kPi},
                   {"segregating", statistics::ThetaSource::kSegregating}},
                  "the simulations' theta: pi (default; the mean pairwise differences) or "
                  "segregating (Watterson's, S/a1)");
  app->add_option("--threads", settings->statistics.threads,
                  "threads for the simulations and permutations (default: every core)")
      ->option_text("N")
      ->check(CLI::Range(0, 4096));
  app->add_flag("-f,--force", settings->force, "replace an existing output file");
  app->add_flag("-q,--quiet", settings->quiet, "no notes, only errors");
  return Command{app, [settings](Streams& streams) { RunStats(*settings, streams); }};
}

}  // namespace vek::cli
