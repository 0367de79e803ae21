#include "cli/network_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "base/text.h"
#include "base/whole_file.h"
#include "cli/alignment_options.h"
#include "cli/choice_option.h"
#include "cli/network_choices.h"
#include "cli/network_formats.h"
#include "cli/network_run.h"
#include "cli/output_files.h"
#include "cli/output_options.h"
#include "cli/sample_options.h"
#include "groups/haplotypes.h"
#include "network/execution/worker_team.h"
#include "network/inferred/median_joining.h"
#include "network/spanning/link_tiles.h"
#include "network_reports/picture_groups.h"
#include "samples/sample_input.h"

namespace vek::cli {

namespace {

/// --trees: "all" in any letter case becomes kAllTrees; a count that fits
/// stays for the conversion; anything else is refused.
CLI::Validator TreeCountWords() {
  return {[](std::string& value) -> std::string {
            if (CLI::detail::to_lower(value) == "all") {
              value = std::to_string(network::kAllTrees);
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

/// --format's values: the formats' rows, by name.
Choices<const NetworkFormat*> FormatChoices() {
  Choices<const NetworkFormat*> choices;
  for (const NetworkFormat& format : NetworkFormats()) {
    choices.push_back({std::string(format.name), &format});
  }
  return choices;
}

/// --method's values, named as kMethodNames names them.
Choices<NetworkMethod> MethodChoices() {
  Choices<NetworkMethod> choices;
  for (std::size_t i = 0; i < kMethodNames.size(); ++i) {
    choices.push_back({std::string(kMethodNames[i]), static_cast<NetworkMethod>(i)});
  }
  return choices;
}

/// --layout's values: the engines' names themselves.
Choices<std::string_view> LayoutChoices() {
  Choices<std::string_view> choices;
  for (const std::string_view name : kLayoutNames) choices.push_back({std::string(name), name});
  return choices;
}

/// The colours --colors asks for: a file of that name when there is one,
/// else a list (NetworkMisuses has refused one that is none).
network::ColourChoice ColoursOf(const std::string& colors) {
  if (colors.empty()) return network::ColourChoice{};
  std::error_code error;
  if (!std::filesystem::exists(colors, error)) return network::ParseColourList(colors);
  return network::ParseColourFile(ReadSmallFile(colors), colors);
}

/// The samples, read as one step of the progress.
samples::SampleInput ReadSamples(const NetworkChoices& choices, network::Progress& progress) {
  const network::ProgressStep reading(progress, "reading", 0);
  return samples::ReadSampleInput(choices.sample, "vek network");
}

/// A colour file by group sets the legend's order, unless --group-order does.
void OrderGroupsByColours(const NetworkChoices& choices, const network::ColourChoice& colours,
                          samples::SampleInput& input) {
  if (!choices.sample.groupOrder.empty() || colours.named.empty()) return;
  std::vector<std::string> order;
  for (const auto& [group, colour] : colours.named) {
    if (std::find(input.grouping.groups.begin(), input.grouping.groups.end(), group) !=
        input.grouping.groups.end()) {
      order.push_back(group);
    }
  }
  input.grouping = groups::InGroupOrder(std::move(input.grouping), order, choices.colors);
}

/// --format haplotypes: the haplotype table in place of a network.
void WriteHaplotypeTable(const NetworkRun& run) {
  TellNotes(run.choices.output, run.streams.err, kNetworkPrefix, run.input.notes);
  const groups::HaplotypeTable table =
      groups::FindHaplotypes(run.input.sequences, run.choices.sample.missing, run.input.grouping);
  if (const std::string note = groups::MultipleFitNote(table); !note.empty()) {
    TellNotes(run.choices.output, run.streams.err, kNetworkPrefix, {note});
  }
  WriteNetworkOutput(
      run, [&](std::ostream& out) { run.choices.format->table(table, out); },
      [&] {
        return std::to_string(table.haplotypes.size()) + " haplotype" +
               (table.haplotypes.size() == 1 ? "" : "s");
      });
}

/// The samples' groups as the network's writers show them, with their
/// colours; none without groups.
std::optional<network::PictureGroups> PictureGroupsOf(const samples::SampleInput& input,
                                                      const network::ColourChoice& colours) {
  if (input.grouping.groups.empty()) return std::nullopt;
  return network::PictureGroups{input.grouping.groups,
                                network::AssignColours(input.grouping.groups, colours),
                                samples::RowGroupShares(input)};
}

void RunNetwork(const NetworkChoices& choices, Streams& streams) {
  ThrowMisuses(NetworkMisuses(choices));
  // In an MPI job the other processes share the tiles of the minimum
  // spanning network with process 0, which alone reads, writes and shows
  // progress; everything else is process 0's alone.
  const bool shared = streams.exchange != nullptr && streams.exchange->ranks() > 1 &&
                      choices.method.method == NetworkMethod::kMsn &&
                      choices.format->table == nullptr;
  if (HelpsProcessZero(streams)) {
    if (shared) {
      network::WorkerTeam team(network::ResolveThreadCount(choices.threads));
      network::HelpWithTiles(*streams.exchange, team);
    }
    return;
  }
  const network::ColourChoice colours = ColoursOf(choices.colors);
  network::ProgressChoice progress(choices.output.quiet);
  samples::SampleInput input = ReadSamples(choices, progress.progress());
  // An output that will be refused is refused before the work, not after.
  if (!choices.output.ToStandardOutput()) {
    OutputSet::Check({choices.output.output}, input.files, choices.output.force);
  }
  OrderGroupsByColours(choices, colours, input);
  const std::optional<network::PictureGroups> groups =
      choices.format->table ? std::nullopt : PictureGroupsOf(input, colours);
  const NetworkRun run{choices, input, groups ? &*groups : nullptr, streams, progress.progress()};
  if (choices.format->table) {
    WriteHaplotypeTable(run);
  } else if (choices.method.method == NetworkMethod::kMsn) {
    RunSpanningNetwork(run);
  } else {
    RunInferredNetwork(run);
  }
  if (shared) network::DismissHelpers(*streams.exchange);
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
void AddPictureOptions(CLI::App& app, NetworkChoices& choices) {
  network::PictureOptions& picture = choices.picture;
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
  AddTraitsOptions(app, choices.sample, group);
  app.add_option("--colors", choices.colors,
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
  auto choices = std::make_shared<NetworkChoices>();
  CLI::App* app = vek.add_subcommand(
      "network",
      "The minimum spanning network of any number of sequences: the minimal distance sum, the "
      "exact number of minimal spanning trees, every link that lies in one with its distance and "
      "support, and the trees in the programs' order.");
  app->add_option(
         "INPUT", choices->sample.input,
         "an alignment (FASTA, PHYLIP, NEXUS, CLUSTAL, Stockholm, MSF), brought in as vek import "
         "brings it in, or "
         "a sequence file (a name ending in .chr, or any file that begins no alignment; names "
         "from the .names file beside it)")
      ->required();
  AddOutputOption(*app, choices->output);
  AddChoiceOption(*app, "--format", choices->format, FormatChoices(),
                  "text (default), json, tsv (the links), newick (the listed trees), dot, svg, png "
                  "or pdf (the network laid out by Graphviz), html (a page to explore it in a "
                  "browser), haplotypes (the haplotype table as vek haplotypes --table writes it), "
                  "graphml (the network for Cytoscape, Gephi, igraph or networkx)");
  app->add_option_function<std::uint64_t>(
         "--trees", [choices](const std::uint64_t& count) { choices->trees = count; },
         "list the first N minimal trees, or all (default: none; with --format newick, 1)")
      ->transform(TreeCountWords())
      ->type_name("N|all");
  AddMissingOption(*app, choices->sample.missing);
  app->add_option("--threads", choices->threads, "threads for the distances (default: every core)")
      ->check(CLI::NonNegativeNumber);
  AddChoiceOption(*app, "--method", choices->method.method, MethodChoices(),
                  "msn (default): the minimum spanning network; mjn: median joining, with the "
                  "median vectors it infers; tcs: statistical parsimony, with intermediate "
                  "haplotypes so that each link is one mutation");
  app->add_option("--epsilon", choices->method.epsilon,
                  "mjn: the tolerance, in differences (default 0)")
      ->check([](const std::string& value) -> std::string {
        std::uint32_t differences = 0;
        const char* end = value.data() + value.size();
        const auto [at, error] = std::from_chars(value.data(), end, differences);
        return error == std::errc() && at == end
                   ? ""
                   : Quoted(value) + " is not a whole number of differences (0 or more)";
      });
  app->add_option("--median-limit", choices->method.medianLimit,
                  "mjn: the median vectors tried before the run gives up with exit 1 (default " +
                      std::to_string(network::kDefaultMedianLimit) +
                      ", seconds of work): each feasible triplet's median and each of its "
                      "quasi-medians, each new median once per sequence it is to be compared "
                      "with, each median kept once per sequence in every round")
      ->check(CLI::PositiveNumber)
      ->type_name("N");
  app->add_option_function<std::string>(
         "--connection-limit",
         [choices](const std::string& value) {
           choices->method.connectionLimit = ParseConnectionLimit(value);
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
  app->add_flag("--resolve-loops", choices->method.resolveLoops,
                "tcs: break every loop (default: keep them): of the links on a loop, drop first "
                "those whose ends stand for the fewest sequences (frequency), then those with "
                "fewer interior ends, nodes of three or more links (topology), until each part "
                "is a tree (Crandall and Templeton 1993)");
  AddPictureOptions(*app, *choices);
  AddChoiceOption(*app, "--layout", choices->layout, LayoutChoices(),
                  "the Graphviz layout engine for the pictures (default: neato, sfdp above 1000 "
                  "sequences); html: the positions of a page above 300 sequences (default: sfdp), "
                  "or of any page when given")
      ->group("Picture (dot, svg, png, pdf)");
  AddAlignmentOptions(*app, choices->sample.alignment, "--input-format",
                      "merge each group of identical sequences into one (its node sized by its "
                      "members), as vek import does");
  AddForceFlag(*app, choices->output, Replaced::kTheFile);
  app->add_flag("--exact-counts", choices->exactCounts,
                "every digit of every tree count (default: a count of more than 15 digits as a "
                "mantissa and a power of ten, such as 1.32809e13461, and per link in tsv and "
                "json as null beside its trees_log10)");
  app->add_option("--support-error", choices->supportError,
                  "the relative standard error that supports estimated by random projection "
                  "(blocks above 1,024 nodes) aim for at the 99th percentile of the links "
                  "(default 0.015); finer takes more projections and time")
      ->check(CLI::Range(1e-4, 0.5))
      ->type_name("E");
  AddQuietFlag(*app, choices->output, Silenced::kProgressAndNotes);
  return Command{app, [choices](Streams& streams) { RunNetwork(*choices, streams); }};
}

}  // namespace vek::cli
