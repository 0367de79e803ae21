#include "cli/network_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "alignment/format.h"
#include "base/beside_path.h"
#include "base/located_error.h"
#include "base/temporary_files.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "cli/alignment_options.h"
#include "cli/choice_option.h"
#include "cli/output_files.h"
#include "cli/sample_input.h"
#include "cli/sequence_input.h"
#include "groups/diversity.h"
#include "groups/diversity_report.h"
#include "groups/haplotype_report.h"
#include "groups/haplotypes.h"
#include "network/block_count.h"
#include "network/chr_reader.h"
#include "network/input_error.h"
#include "network/median_joining.h"
#include "network/network_analysis.h"
#include "network/progress.h"
#include "network/statistical_parsimony.h"
#include "network_reports/picture_options.h"
#ifdef VEK_HAS_GRAPHVIZ
#include "network_reports/dot_report.h"
#include "network_reports/html_report_layout.h"
#include "network_reports/inferred_picture.h"
#endif
#include "network_reports/graphml_report.h"
#include "network_reports/html_report.h"
#include "network_reports/inferred_report.h"
#include "network_reports/json_report.h"
#include "network_reports/newick_report.h"
#include "network_reports/text_report.h"
#include "network_reports/tsv_report.h"

namespace vek::cli {

namespace {

using network::kAllTrees;

/// What --format writes.
enum class OutputFormat {
  kText,
  kJson,
  kTsv,
  kNewick,
  kDot,
  kSvg,
  kPng,
  kPdf,
  kHtml,
  kHaplotypes,
  kGraphml
};
/// Their names, in the order of the enum; dot's and svg's are Graphviz's too.
constexpr std::array<std::string_view, 11> kOutputFormatNames{
    "text", "json", "tsv", "newick", "dot", "svg", "png", "pdf", "html", "haplotypes", "graphml"};

/// The Graphviz layout engines --layout offers.
enum class Layout { kNeato, kSfdp, kFdp, kCirco, kTwopi, kDot };
/// Their names as Graphviz knows them, in the order of the enum.
constexpr std::array<std::string_view, 6> kLayoutNames{"neato", "sfdp",  "fdp",
                                                       "circo", "twopi", "dot"};

/// The name of the value `value` of an enum whose names are `names`.
template <typename E, std::size_t N>
std::string_view NameOf(E value, const std::array<std::string_view, N>& names) {
  return names.at(static_cast<std::size_t>(value));
}

/// Every value of an enum numbered 0, 1, ..., by `names`.
template <typename E, std::size_t N>
Choices<E> NamedChoices(const std::array<std::string_view, N>& names) {
  Choices<E> choices;
  for (std::size_t i = 0; i < N; ++i) choices.push_back({std::string(names[i]), static_cast<E>(i)});
  return choices;
}

/// --method: the minimum spanning network, or a method that infers
/// unsampled haplotypes.
enum class NetworkMethod { kMsn, kMjn, kTcs };
constexpr std::array<std::string_view, 3> kMethodNames{"msn", "mjn", "tcs"};

/// --method and its parameters.
struct MethodChoice {
  NetworkMethod method = NetworkMethod::kMsn;
  std::optional<std::uint32_t> epsilon;  // mjn only; 0 when not given
  /// mjn only: the median vectors tried before giving up.
  std::optional<std::size_t> medianLimit;
  /// tcs only: a probability of parsimony (0 < p < 1, steps 0) or a number
  /// of steps (probability 0); 0.95 when not given.
  std::optional<std::pair<double, std::uint32_t>> connectionLimit;
  bool resolveLoops = false;  // tcs only
};

/// --connection-limit: a probability of parsimony (0 < p < 1) and no steps,
/// or a whole number of steps (at least 1) and no probability.
std::optional<std::pair<double, std::uint32_t>> ParseConnectionLimit(const std::string& text) {
  const char* end = text.data() + text.size();
  std::uint32_t steps = 0;
  const auto [stepsEnd, stepsError] = std::from_chars(text.data(), end, steps);
  if (stepsError == std::errc() && stepsEnd == end) {
    if (steps == 0) return std::nullopt;
    return std::pair{0.0, steps};
  }
  double probability = 0.0;
  const auto [at, error] = std::from_chars(text.data(), end, probability);
  if (error != std::errc() || at != end || !(probability > 0.0 && probability < 1.0)) {
    return std::nullopt;
  }
  return std::pair{probability, 0U};
}

/// The groups' part of the picture: --colors as given.
struct GroupPicture {
  std::string colors;  ///< a colour file, or a list c1,c2,...; empty: the default palette
};

struct NetworkSettings {
  /// INPUT, --missing, --traits, --trait and the alignment options.
  SampleChoices sample;
  std::string output;
  OutputFormat format = OutputFormat::kText;
  /// --trees: a count, kAllTrees for all; not given: the format's default.
  std::optional<std::uint64_t> trees;
  /// Not given: the default for the network's size.
  std::optional<Layout> layout;
  int threads = 0;
  bool force = false;
  bool quiet = false;
  bool exactCounts = false;
  /// --support-error: the relative standard error that estimated supports
  /// aim for.
  std::optional<double> supportError;
  MethodChoice method;
  // The picture (dot, svg, png, pdf).
  network::PictureOptions picture;
  GroupPicture groups;
};

const char* const kPrefix = "vek network: ";

/// The digits --exact-counts may write without --force.
constexpr double kLargestExactCountBytes = 1e9;

/// `bytes` for a person: "0.661 MB", "13200 MB".
std::string Megabytes(double bytes) {
  const double megabytes = bytes / 1e6;
  return (megabytes >= 1000 ? std::to_string(static_cast<std::uint64_t>(std::round(megabytes)))
                            : network::Significant(megabytes, 3)) +
         " MB";
}

/// About the bytes of digits that --exact-counts writes in `format`: the
/// tree count's, and each link's written (every link in tsv, json and the
/// page; the first rows in text).
double ExactCountBytes(const network::MinimalNetwork& network, OutputFormat format) {
  if (!network.exact) return 0.0;
  const bool everyLink = format == OutputFormat::kTsv || format == OutputFormat::kJson ||
                         format == OutputFormat::kHtml;
  const bool someLinks = everyLink || format == OutputFormat::kText;
  double bytes = std::floor(network.log10TreeCount) + 1.0;
  const std::size_t links =
      !someLinks
          ? 0
          : (everyLink ? network.links.size() : std::min(network.links.size(), network::kTextRows));
  for (std::size_t i = 0; i < links; ++i)
    bytes += std::floor(std::max(0.0, network.LinkTreesLog10(i))) + 1.0;
  return bytes;
}

/// The trees to list: --trees, else one for Newick and none otherwise.
std::uint64_t TreesWanted(const NetworkSettings& settings) {
  return settings.trees.value_or(settings.format == OutputFormat::kNewick ? 1 : 0);
}

/// --trees: "all" in any letter case becomes kAllTrees; a count that fits
/// stays for the conversion; anything else is refused.
CLI::Validator TreeCountWords() {
  return {[](std::string& value) -> std::string {
            if (CLI::detail::to_lower(value) == "all") {
              value = std::to_string(kAllTrees);
              return "";
            }
            std::uint64_t count = 0;
            const char* end = value.data() + value.size();
            const auto [at, error] = std::from_chars(value.data(), end, count);
            return error == std::errc() && at == end && !value.empty()
                       ? ""
                       : Quoted(value) + " is neither a number nor all";
          },
          "", ""};
}

bool NeedsGraphviz(const NetworkSettings& settings) {
  return settings.format == OutputFormat::kDot || settings.format == OutputFormat::kSvg ||
         settings.format == OutputFormat::kPng || settings.format == OutputFormat::kPdf;
}

/// Where a large page's nodes go: laid out by Graphviz above
/// kPagePositionsAbove sequences, or whenever --layout is given, where vek
/// has Graphviz; none otherwise (the page lays the network out itself).
std::vector<network::PagePosition> PagePositions(const network::ReportInput& input,
                                                 const NetworkSettings& settings) {
  if (input.sequences.rows.size() <= network::kPagePositionsAbove && !settings.layout) return {};
#ifdef VEK_HAS_GRAPHVIZ
  return network::GraphvizPagePositions(
      input, settings.layout ? NameOf(*settings.layout, kLayoutNames) : network::kPageLayout);
#else
  return {};
#endif
}

/// PagePositions of an inferring method's network.
std::vector<network::PagePosition> InferredPagePositions(const network::InferredReportInput& input,
                                                         const NetworkSettings& settings) {
  if (input.network.nodes.size() <= network::kPagePositionsAbove && !settings.layout) return {};
#ifdef VEK_HAS_GRAPHVIZ
  return network::GraphvizPagePositions(
      network::InferredPicture(input),
      settings.layout ? NameOf(*settings.layout, kLayoutNames) : network::kPageLayout);
#else
  return {};
#endif
}

void Render(const network::ReportInput& input, const NetworkSettings& settings, std::ostream& out) {
  switch (settings.format) {
    case OutputFormat::kText:
    case OutputFormat::kHaplotypes:  // written before the analysis
      network::WriteTextReport(input, out);
      return;
    case OutputFormat::kJson:
      network::WriteJsonReport(input, out);
      return;
    case OutputFormat::kTsv:
      network::WriteTsvReport(input, out);
      return;
    case OutputFormat::kNewick:
      network::WriteNewickReport(input, out);
      return;
    case OutputFormat::kGraphml:
      network::WriteGraphmlReport(input, out);
      return;
    case OutputFormat::kHtml:
      network::WriteHtmlReport(input, PagePositions(input, settings), out);
      return;
#ifdef VEK_HAS_GRAPHVIZ
    case OutputFormat::kDot:
    case OutputFormat::kSvg:
    case OutputFormat::kPng:
    case OutputFormat::kPdf: {
      network::PictureOptions picture = settings.picture;
      if (settings.layout) picture.layout = std::string(NameOf(*settings.layout, kLayoutNames));
      network::WriteGraphReport(input, picture,
                                std::string(NameOf(settings.format, kOutputFormatNames)), out);
      return;
    }
#else
    case OutputFormat::kDot:
    case OutputFormat::kSvg:
    case OutputFormat::kPng:
    case OutputFormat::kPdf:
      return;  // refused before the analysis
#endif
  }
}

/// What is wrong with the options given for --method, or "" when nothing
/// is: a parameter of another method, or an msn option with mjn or tcs.
std::string MethodMisuse(const NetworkSettings& settings) {
  const MethodChoice& choice = settings.method;
  if (choice.epsilon && choice.method != NetworkMethod::kMjn) {
    return "--epsilon applies to --method mjn";
  }
  if (choice.medianLimit && choice.method != NetworkMethod::kMjn) {
    return "--median-limit applies to --method mjn";
  }
  if (choice.connectionLimit && choice.method != NetworkMethod::kTcs) {
    return "--connection-limit applies to --method tcs";
  }
  if (choice.resolveLoops && choice.method != NetworkMethod::kTcs) {
    return "--resolve-loops applies to --method tcs";
  }
  if (choice.method != NetworkMethod::kMsn &&
      (settings.format == OutputFormat::kNewick || settings.trees ||
       settings.sample.missing == network::MissingRule::kPairwise || settings.exactCounts ||
       settings.supportError)) {
    return "--method " + std::string(NameOf(choice.method, kMethodNames)) +
           " draws one network: --format newick, --trees, --missing pairwise, "
           "--exact-counts and --support-error apply to --method msn";
  }
  return "";
}

/// Writes what `render` gives to -o or standard output; `wrote` gives the
/// figures of the line on standard error.
int WriteOutput(const NetworkSettings& settings, const std::vector<std::string>& inputs,
                Streams& streams, network::Progress& progress,
                const std::function<void(std::ostream&)>& render,
                const std::function<std::string()>& wrote) {
  std::ostream& err = streams.err;
  // A picture's time goes into the layout; the others' into the writing.
  const std::string_view stepName = NeedsGraphviz(settings) ? "drawing" : "writing";
  try {
    if (settings.output.empty() || settings.output == "-") {
      InstallTerminationCleanup();  // a file-size limit is a failed write, not a signal
      {
        const network::ProgressStep step(progress, stepName, 0);
        render(streams.out);
        streams.out.flush();
      }
      if (!streams.out) {
        err << kPrefix << "cannot write to standard output\n";
        return kExitBadInput;
      }
    } else {
      OutputSet output({settings.output}, inputs, settings.force);
      {
        const network::ProgressStep step(progress, stepName, 0);
        render(output.Stream(0));
        output.Commit();
      }
      if (!settings.quiet)
        err << kPrefix << "wrote " << settings.output << " (" << wrote() << ")\n";
    }
  } catch (const OutputError& error) {
    err << kPrefix << error.what() << "\n";
    return error.usage() ? kExitUsage : kExitBadInput;
  } catch (const std::runtime_error& error) {
    err << kPrefix << error.what() << "\n";
    return kExitBadInput;
  }
  return kExitSuccess;
}

int RunInferred(const NetworkSettings& settings, const SampleInput& input,
                const network::PictureGroups* groups, Streams& streams,
                network::Progress& progress);

/// The colours --colors asks for: a file of that name when there is one,
/// else a list. A list that is not one is bad usage, a file that is not
/// one bad input: either way the message is written and the status given.
std::variant<network::ColourChoice, int> ColourChoiceOf(const std::string& colors,
                                                        std::ostream& err) {
  if (colors.empty()) return network::ColourChoice{};
  std::error_code error;
  if (!std::filesystem::exists(colors, error)) {
    try {
      return network::ParseColourList(colors);
    } catch (const network::ColourError& fault) {
      err << kPrefix << fault.what() << " (and no file has that name)\n";
      return kExitUsage;
    }
  }
  // A file that cannot be read goes to vek's one catch ladder.
  const std::string text = ReadSmallFile(colors);
  try {
    return network::ParseColourFile(text, colors);
  } catch (const network::ColourError& fault) {
    err << kPrefix << fault.what() << "\n";
  }
  return kExitBadInput;
}

int RunNetwork(const NetworkSettings& settings, Streams& streams) {
  std::ostream& err = streams.err;
  if (const std::string misuse = MethodMisuse(settings); !misuse.empty()) {
    err << kPrefix << misuse << "\n";
    return kExitUsage;
  }
  // In an MPI job the other processes share the tiles of the minimum
  // spanning network with process 0, which alone writes and shows progress;
  // everything else is process 0's alone.
  const bool helper = streams.exchange != nullptr && streams.exchange->rank() != 0;
  if (helper && (settings.method.method != NetworkMethod::kMsn ||
                 settings.format == OutputFormat::kHaplotypes)) {
    return kExitSuccess;
  }
#ifndef VEK_HAS_GRAPHVIZ
  if (NeedsGraphviz(settings)) {
    err << kPrefix << "--format " << NameOf(settings.format, kOutputFormatNames)
        << " needs Graphviz, and this vek was built without it (Debian: libgraphviz-dev); "
           "text, json, tsv and newick do not need it\n";
    return kExitUsage;
  }
#endif
  // The list's faults are usage faults: found before the input is read.
  auto colours = ColourChoiceOf(settings.groups.colors, err);
  if (std::holds_alternative<int>(colours)) return std::get<int>(colours);
  network::ProgressChoice progress(settings.quiet || helper);
  std::optional<network::ProgressStep> reading(std::in_place, progress.progress(), "reading", 0);
  auto read = ReadSampleInput(settings.sample, "vek network", err);
  reading.reset();
  if (std::holds_alternative<int>(read)) return std::get<int>(read);
  SampleInput& input = std::get<SampleInput>(read);
  // A colour file by group sets the legend's order, unless --group-order does.
  const auto& colourChoice = std::get<network::ColourChoice>(colours);
  if (settings.sample.groupOrder.empty() && !colourChoice.named.empty()) {
    std::vector<std::string> order;
    for (const auto& [group, colour] : colourChoice.named) {
      if (std::find(input.grouping.groups.begin(), input.grouping.groups.end(), group) !=
          input.grouping.groups.end()) {
        order.push_back(group);
      }
    }
    input.grouping = groups::InGroupOrder(std::move(input.grouping), order, settings.groups.colors);
  }
  if (settings.format == OutputFormat::kHaplotypes) {
    if (!settings.quiet) {
      for (const std::string& note : input.notes) err << kPrefix << note << "\n";
    }
    const groups::HaplotypeTable table =
        groups::FindHaplotypes(input.sequences, settings.sample.missing, input.grouping);
    if (const std::string note = groups::MultipleFitNote(table); !settings.quiet && !note.empty())
      err << kPrefix << note << "\n";
    return WriteOutput(
        settings, input.files, streams, progress.progress(),
        [&](std::ostream& out) { groups::WriteHaplotypeTsv(table, out); },
        [&] {
          return std::to_string(table.haplotypes.size()) + " haplotype" +
                 (table.haplotypes.size() == 1 ? "" : "s");
        });
  }
  std::optional<network::PictureGroups> pictureGroups;
  if (!input.grouping.groups.empty()) {
    try {
      pictureGroups = network::PictureGroups{
          input.grouping.groups, network::AssignColours(input.grouping.groups, colourChoice),
          RowGroupShares(input)};
    } catch (const network::ColourError& fault) {
      err << kPrefix << fault.what() << "\n";
      return kExitBadInput;
    }
  }

  const network::PictureGroups* groups = pictureGroups ? &*pictureGroups : nullptr;
  if (settings.method.method != NetworkMethod::kMsn) {
    return RunInferred(settings, input, groups, streams, progress.progress());
  }
  network::AnalysisOptions options;
  options.rule = settings.sample.missing;
  options.threads = settings.threads;
  options.tiles.exchange = streams.exchange;
  if (settings.supportError) {
    options.supportPrecision = network::SupportPrecision::WithTarget(*settings.supportError);
  }
  // The diversity figures, as vek stats gives them, in the summary and the
  // data (the page's too): per-site sums, linear in the samples and sites.
  // Found before the analysis, which lets go of the rows as it encodes them.
  std::optional<groups::Diversity> diversity;
  if (!helper &&
      (settings.format == OutputFormat::kText || settings.format == OutputFormat::kJson ||
       settings.format == OutputFormat::kHtml)) {
    const network::ProgressStep step(progress.progress(), "diversity", 0);
    diversity = groups::ComputeDiversity(input.sequences, settings.sample.missing, input.grouping);
    diversity->incompleteColumns = input.incompleteColumns;
  }
  network::NetworkAnalysis analysis;
  try {
    analysis = network::AnalyzeReleasingRows(input.sequences, options, progress.progress());
  } catch (const LocatedError& error) {
    throw error.InFile(settings.sample.input);
  }
  if (helper) return kExitSuccess;
  const network::MinimalNetwork& result = analysis.network;

  if (!settings.quiet) {
    for (const std::string& note : input.notes) err << kPrefix << note << "\n";
    // Under the pairwise rule the merging has a note of its own.
    if (input.sequenceFile && input.merged > 0 &&
        settings.sample.missing != network::MissingRule::kPairwise) {
      err << kPrefix << "merged " << input.merged << " identical sequence"
          << (input.merged == 1 ? "" : "s") << " into the first of its group\n";
    }
    if (const std::string warning = network::UncomparableWarning(analysis, input.sequences);
        !warning.empty()) {
      err << kPrefix << warning << "\n";
    }
    if (!analysis.identical.empty()) {
      std::size_t identical = 0;
      for (const auto& set : analysis.identical) identical += set.size() - 1;
      err << kPrefix << identical << " sequence" << (identical == 1 ? " is" : "s are")
          << " identical to an earlier one, joined by links of length 0 (--collapse merges "
             "them)\n";
    }
    if (!result.exact) {
      err << kPrefix << "the number of minimal trees is approximate, "
          << network::TreeCountForReading(result, false)
          << ": a tie block is too large to count exactly\n";
    }
    if (TreesWanted(settings) == kAllTrees && input.sequences.rows.size() > 1) {
      // The listing's size, before it is written.
      const std::size_t links = input.sequences.rows.size() - 1;
      const double log10Links = result.log10TreeCount + std::log10(static_cast<double>(links));
      err << kPrefix << "--trees all lists " << network::TreeCountForReading(result, false)
          << (result.exact && result.treeCount == 1 ? " minimal tree" : " minimal trees") << " of "
          << links << (links == 1 ? " link" : " links") << " each, "
          << (result.exact && log10Links < 12
                  ? std::to_string(std::llround(std::pow(10.0, log10Links)))
                  : "about 10^" + network::Significant(log10Links, 3))
          << " links in all; --trees N lists the first N\n";
    }
  }
  if (settings.exactCounts) {
    // Every digit of every count can be far more than the network: say how
    // much first, and past a gigabyte only on request.
    const double bytes = ExactCountBytes(result, settings.format);
    if (!settings.quiet) {
      err << kPrefix << "--exact-counts: the counts' digits take about " << Megabytes(bytes)
          << " of the output\n";
    }
    if (bytes > kLargestExactCountBytes && !settings.force) {
      throw LocatedError(Location{},
                         "--exact-counts would write about " + Megabytes(bytes) +
                             " of digits; --force writes them all the same",
                         Fault::kUsage);
    }
  }

  network::ReportInput report{input.sequences, analysis, TreesWanted(settings),
                              settings.exactCounts, groups};
  report.incompleteColumns = input.incompleteColumns;
  std::string diversityJson;
  std::string diversityText;
  if (diversity) {
    if (!settings.quiet && !diversity->haplotypeNote.empty())
      err << kPrefix << diversity->haplotypeNote << "\n";
    // Each format writes one of the two.
    std::ostringstream written;
    if (settings.format == OutputFormat::kText) {
      groups::WriteDiversityText(*diversity, written);
      diversityText = std::move(written).str();
      report.diversityText = diversityText;
    } else {
      groups::WriteDiversityJson(*diversity, written);
      diversityJson = std::move(written).str();
      report.diversityJson = diversityJson;
    }
  }
  return WriteOutput(
      settings, input.files, streams, progress.progress(),
      [&](std::ostream& out) { Render(report, settings, out); },
      [&] {
        return std::to_string(input.sequences.rows.size()) + " sequences, " +
               std::to_string(result.links.size()) + " links, " +
               network::TreeCountForReading(result, false) +
               (result.exact && result.treeCount == 1 ? " minimal tree" : " minimal trees");
      });
}

/// --method mjn or tcs: the network with its inferred nodes.
int RunInferred(const NetworkSettings& settings, const SampleInput& input,
                const network::PictureGroups* groups, Streams& streams,
                network::Progress& progress) {
  std::ostream& err = streams.err;
  const MethodChoice& choice = settings.method;
  network::InferredNetwork inferred;
  try {
    const network::ProgressStep step(
        progress, choice.method == NetworkMethod::kMjn ? "median joining" : "parsimony", 0);
    if (choice.method == NetworkMethod::kMjn) {
      network::MedianJoiningOptions options;
      options.epsilon = choice.epsilon.value_or(0);
      options.medianLimit = choice.medianLimit.value_or(network::kDefaultMedianLimit);
      inferred = network::MedianJoining(input.sequences.rows, options);
    } else {
      network::StatisticalParsimonyOptions options;
      const auto limit = choice.connectionLimit.value_or(std::pair{0.95, 0U});
      options.probability = limit.first;
      options.steps = limit.second;
      options.resolveLoops = choice.resolveLoops;
      // A row merged by --collapse stands for all its sequences, a NEXUS
      // haplotype for the samples its TRAITS block counts.
      std::vector<std::size_t> rowSequences;
      for (std::size_t r = 0; r < input.sequences.names.size(); ++r) {
        std::size_t samples = input.sequences.names[r].size();
        if (groups != nullptr && r < groups->nodes.size()) {
          samples = std::max<std::size_t>(samples, groups->Samples(r));
        }
        rowSequences.push_back(samples);
      }
      options.rowSequences = rowSequences;
      inferred = network::StatisticalParsimony(input.sequences.rows, options);
    }
  } catch (const network::MedianLimitError& error) {
    throw LocatedError(Location{settings.sample.input, 0, 0, ""},
                       std::string(error.what()) + ", its limit: --median-limit N raises it (" +
                           "a smaller --epsilon needs fewer)");
  }
  if (!settings.quiet) {
    for (const std::string& note : input.notes) err << kPrefix << note << "\n";
    if (inferred.loops > 0) {
      err << kPrefix << inferred.loops << " loop" << (inferred.loops == 1 ? "" : "s")
          << " drawn (alternative connections of equal length; --resolve-loops breaks them)\n";
    }
    if (inferred.loopsResolved > 0) {
      err << kPrefix << inferred.loopsResolved << " loop"
          << (inferred.loopsResolved == 1 ? "" : "s") << " resolved by frequency, then topology\n";
    }
    if (inferred.components > 1) {
      err << kPrefix << "the network has " << inferred.components
          << " parts: some haplotypes lie beyond the connection limit of "
          << inferred.connectionLimit << (inferred.connectionLimit == 1 ? " step\n" : " steps\n");
    }
  }
  const network::InferredReportInput report{input.sequences, inferred, groups};
  return WriteOutput(
      settings, input.files, streams, progress,
      [&](std::ostream& out) {
        switch (settings.format) {
          case OutputFormat::kJson:
            network::WriteInferredJson(report, out);
            return;
          case OutputFormat::kTsv:
            network::WriteInferredTsv(report, out);
            return;
          case OutputFormat::kGraphml:
            network::WriteInferredGraphml(report, out);
            return;
          case OutputFormat::kHtml:
            network::WriteHtmlPage(
                [&report](std::ostream& json) { network::WriteInferredJson(report, json); },
                InferredPagePositions(report, settings), out);
            return;
#ifdef VEK_HAS_GRAPHVIZ
          case OutputFormat::kDot:
          case OutputFormat::kSvg:
          case OutputFormat::kPng:
          case OutputFormat::kPdf: {
            network::PictureOptions picture = settings.picture;
            if (settings.layout)
              picture.layout = std::string(NameOf(*settings.layout, kLayoutNames));
            network::WriteInferredGraph(
                report, picture, std::string(NameOf(settings.format, kOutputFormatNames)), out);
            return;
          }
#endif
          default:
            network::WriteInferredText(report, out);
            return;
        }
      },
      [&] {
        return std::to_string(inferred.nodes.size()) + " nodes, " +
               std::to_string(inferred.nodes.size() - inferred.ObservedCount()) + " inferred, " +
               std::to_string(inferred.links.size()) + " links";
      });
}

/// A number from `low` to `high`, NaN not among them (CLI::Range lets it by).
CLI::Validator NumberFrom(double low, double high) {
  return CLI::Validator(
      [low, high](const std::string& text) -> std::string {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [at, error] = std::from_chars(text.data(), end, value);
        if (error == std::errc() && at == end && value >= low && value <= high) return "";
        std::ostringstream message;
        message << "takes a number from " << low << " to " << high << ", not " << Quoted(text);
        return message.str();
      },
      "");
}

/// The picture's options: one block, typed.
void AddPictureOptions(CLI::App& app, network::PictureOptions& picture, SampleChoices& sample,
                       GroupPicture& groups) {
  using network::LinkLines;
  using network::NodeLabels;
  const std::string group = "Picture (dot, svg, png, pdf)";
  AddChoiceOption(app, "--labels", picture.labels,
                  Choices<NodeLabels>{{"names", NodeLabels::kNames},
                                      {"numbers", NodeLabels::kNumbers},
                                      {"none", NodeLabels::kNone}},
                  "what a node shows: names (default), numbers (the sequence numbers) or none (a "
                  "dot sized by its members; the name shows as its tooltip)")
      ->group(group);
  app.add_option("--font-size", picture.fontSize,
                 "the nodes' font size in points (default 11); distances and the caption are a "
                 "little smaller")
      ->check(NumberFrom(4, 72))
      ->option_text("POINTS")
      ->group(group);
  app.add_option("--node-scale", picture.nodeScale,
                 "a factor on every node's size, the links lengthened to match (default 1)")
      ->check(NumberFrom(0.1, 10))
      ->option_text("FACTOR")
      ->group(group);
  AddChoiceOption(app, "--splines", picture.lines,
                  Choices<LinkLines>{{"auto", LinkLines::kAuto},
                                     {"curved", LinkLines::kCurved},
                                     {"straight", LinkLines::kStraight}},
                  "the links' lines: auto (default: curved around the nodes while sequences "
                  "times links is at most " +
                      std::to_string(network::kCurvedLimit) +
                      ", about a second; straight above, where curving takes minutes), curved or "
                      "straight")
      ->group(group);
  app.add_option("--title", picture.title, "a title above the network")
      ->option_text("TEXT")
      ->group(group);
  app.add_option("--caption", picture.caption,
                 "a caption below the network, above the line of figures")
      ->option_text("TEXT")
      ->group(group);
  AddChoiceOption(app, "--footer", picture.footer, Choices<bool>{{"on", true}, {"off", false}},
                  "the line of figures under the picture: on (default) or off (for publication)")
      ->group(group);
  AddChoiceOption(app, "--link-labels", picture.mutationLabels,
                  Choices<bool>{{"length", false}, {"mutations", true}},
                  "what a link is labelled with: length (default: ticks up to 10 mutations, "
                  "its number above) or mutations (each as A12G, the bases of its two ends and "
                  "the position in the input, beside its ticks)")
      ->group(group);
  AddTraitsOptions(app, sample, group);
  app.add_option("--colors", groups.colors,
                 "the groups' colours: a file of one colour a line (for the groups in order) or "
                 "of GROUP<TAB>COLOUR lines, or a list #RRGGBB,#RRGGBB,...; colours as #RRGGBB, "
                 "#RGB or a CSS colour name such as navy (default: Okabe and Ito's eight "
                 "colour-blind-safe colours, then the "
                 "same lightened, then darkened; unassigned light grey)")
      ->option_text("FILE|LIST")
      ->group(group);
}

}  // namespace

Command AddNetworkCommand(CLI::App& vek) {
  auto settings = std::make_shared<NetworkSettings>();
  CLI::App* app = vek.add_subcommand(
      "network",
      "The minimum spanning network of any number of sequences: the minimal distance sum, the "
      "exact number of minimal spanning trees, every link that lies in one with its distance and "
      "support, and the trees in the programs' order.");
  app->add_option(
         "INPUT", settings->sample.input,
         "an alignment (FASTA, PHYLIP, NEXUS, CLUSTAL, Stockholm, MSF), brought in as vek import "
         "brings it in, or "
         "a sequence file (a name ending in .chr, or any file that begins no alignment; names "
         "from the .names file beside it)")
      ->required();
  app->add_option("-o,--output", settings->output, "the file to write (default: standard output)");
  AddChoiceOption(*app, "--format", settings->format,
                  NamedChoices<OutputFormat>(kOutputFormatNames),
                  "text (default), json, tsv (the links), newick (the listed trees), dot, svg, png "
                  "or pdf (the network laid out by Graphviz), html (a page to explore it in a "
                  "browser), haplotypes (the haplotype table as vek haplotypes --table writes it), "
                  "graphml (the network for Cytoscape, Gephi, igraph or networkx)");
  app->add_option_function<std::uint64_t>(
         "--trees", [settings](const std::uint64_t& count) { settings->trees = count; },
         "list the first N minimal trees, or all (default: none; with --format newick, 1)")
      ->transform(TreeCountWords())
      ->type_name("N|all");
  AddMissingOption(*app, settings->sample.missing);
  app->add_option("--threads", settings->threads, "threads for the distances (default: every core)")
      ->check(CLI::NonNegativeNumber);
  AddChoiceOption(*app, "--method", settings->method.method,
                  NamedChoices<NetworkMethod>(kMethodNames),
                  "msn (default): the minimum spanning network; mjn: median joining, with the "
                  "median vectors it infers; tcs: statistical parsimony, with intermediate "
                  "haplotypes so that each link is one mutation");
  app->add_option("--epsilon", settings->method.epsilon,
                  "mjn: the tolerance, in differences (default 0)")
      ->check([](const std::string& value) -> std::string {
        std::uint32_t differences = 0;
        const char* end = value.data() + value.size();
        const auto [at, error] = std::from_chars(value.data(), end, differences);
        return error == std::errc() && at == end
                   ? ""
                   : Quoted(value) + " is not a whole number of differences (0 or more)";
      });
  app->add_option("--median-limit", settings->method.medianLimit,
                  "mjn: the median vectors tried before the run gives up with exit 1 (default " +
                      std::to_string(network::kDefaultMedianLimit) +
                      ", seconds of work): each feasible triplet's median and each of its "
                      "quasi-medians, each new median once per sequence it is to be compared "
                      "with, each median kept once per sequence in every round")
      ->check(CLI::PositiveNumber)
      ->type_name("N");
  app->add_option_function<std::string>(
         "--connection-limit",
         [settings](const std::string& value) {
           settings->method.connectionLimit = ParseConnectionLimit(value);
         },
         "tcs: the probability of parsimony that sets the limit, between 0 and 1 (default "
         "0.95; 1.0 is refused), or a whole number of steps (1 is one step)")
      ->check([](const std::string& value) -> std::string {
        return ParseConnectionLimit(value) ? ""
                                           : Quoted(value) +
                                                 " is neither a probability between 0 and 1 "
                                                 "nor a whole number of steps from 1";
      })
      ->type_name("P|STEPS");
  app->add_flag("--resolve-loops", settings->method.resolveLoops,
                "tcs: break every loop (default: keep them): of the links on a loop, drop first "
                "those whose ends stand for the fewest sequences (frequency), then those with "
                "fewer interior ends, nodes of three or more links (topology), until each part "
                "is a tree (Crandall and Templeton 1993)");
  AddPictureOptions(*app, settings->picture, settings->sample, settings->groups);
  AddChoiceOption(*app, "--layout", settings->layout, NamedChoices<Layout>(kLayoutNames),
                  "the Graphviz layout engine for the pictures (default: neato, sfdp above 1000 "
                  "sequences); html: the positions of a page above 300 sequences (default: sfdp), "
                  "or of any page when given")
      ->group("Picture (dot, svg, png, pdf)");
  AddAlignmentOptions(*app, settings->sample.alignment, "--input-format",
                      "merge each group of identical sequences into one (its node sized by its "
                      "members), as vek import does");
  app->add_flag("-f,--force", settings->force, "replace an existing output file");
  app->add_flag("--exact-counts", settings->exactCounts,
                "every digit of every tree count (default: a count of more than 15 digits as a "
                "mantissa and a power of ten, such as 1.32809e13461, and per link in tsv and "
                "json as null beside its trees_log10)");
  app->add_option("--support-error", settings->supportError,
                  "the relative standard error that supports estimated by random projection "
                  "(blocks above 1,024 nodes) aim for at the 99th percentile of the links "
                  "(default 0.015); finer takes more projections and time")
      ->check(CLI::Range(1e-4, 0.5))
      ->type_name("E");
  app->add_flag("-q,--quiet", settings->quiet, "no progress and no notes, only errors");
  return Command{app, [settings](Streams& streams) { return RunNetwork(*settings, streams); }};
}

}  // namespace vek::cli
