// The network picture end to end: the analysis, the layout with the links'
// labels placed, and the rendering, on haplotypes sampled from a population
// evolved along a random tree. Sampling leaves out most ancestors, so that
// their descendants tie at equal distances and the network has several
// links per haplotype, as real samples do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "network/execution/progress.h"
#include "network/inferred/median_joining.h"
#include "network/inferred/statistical_parsimony.h"
#include "network/spanning/network_analysis.h"
#include "network_reports/dot_report.h"
#include "network_reports/picture_network.h"

namespace vek::bench {
namespace {

/// `count` distinct rows of `length` bases, drawn from `population` rows,
/// each a copy of a random earlier one with Poisson(`mutations`) changes.
std::vector<std::string> SampledHaplotypes(std::size_t count, std::size_t population,
                                           std::size_t length, double mutations,
                                           std::uint64_t seed) {
  static const char kBases[] = "ACGT";
  std::mt19937_64 random(seed);
  std::vector<std::string> rows;
  rows.reserve(population);
  std::string first(length, 'A');
  for (char& c : first) c = kBases[random() % 4];
  rows.push_back(std::move(first));
  std::poisson_distribution<int> changes(mutations);
  while (rows.size() < population) {
    std::string row = rows[random() % rows.size()];
    for (int m = changes(random); m > 0; --m) row[random() % length] = kBases[random() % 4];
    rows.push_back(std::move(row));
  }
  // Each distinct row as likely as any other: mostly the rare ones at the
  // tips, whose ancestors are gone.
  std::vector<std::string> sample;
  std::set<std::string> seen;
  for (std::string& row : rows) {
    if (seen.insert(row).second) sample.push_back(std::move(row));
  }
  std::shuffle(sample.begin(), sample.end(), random);
  if (sample.size() > count) sample.resize(count);
  return sample;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// Each of `rows` nodes a pie of 1 to 3 of `groups` groups, 1 to 4 samples
/// in each.
network::PictureGroups RandomGroups(std::size_t rows, std::size_t groups, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  network::PictureGroups pies;
  for (std::size_t g = 0; g < groups; ++g) pies.names.push_back("group " + std::to_string(g + 1));
  pies.colours = network::AssignColours(pies.names, {});
  for (std::size_t k = 0; k < rows; ++k) {
    std::set<std::size_t> chosen;
    const std::size_t wedges = 1 + random() % 3;
    while (chosen.size() < std::min(wedges, groups)) chosen.insert(random() % groups);
    std::vector<network::GroupShare> shares;
    shares.reserve(chosen.size());
    for (const std::size_t g : chosen) shares.emplace_back(g, 1 + random() % 4);
    pies.nodes.push_back(std::move(shares));
  }
  return pies;
}

/// What a picture's run measured: its sizes, and the seconds of its steps
/// over every round.
struct PictureRun {
  std::size_t haplotypes = 0;
  std::size_t nodes = 0;
  std::size_t links = 0;
  std::size_t bytes = 0;
  std::size_t groups = 0;
  double analysis = 0;
  double layout = 0;
  double render = 0;
  bool curved = false;
};

/// The run's counters, the steps' per round.
void Count(benchmark::State& state, const PictureRun& run) {
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["haplotypes"] = static_cast<double>(run.haplotypes);
  state.counters["nodes"] = static_cast<double>(run.nodes);
  state.counters["links"] = static_cast<double>(run.links);
  state.counters["analysis_s"] = run.analysis / rounds;
  state.counters["layout_s"] = run.layout / rounds;
  state.counters["render_s"] = run.render / rounds;
  state.counters["bytes"] = static_cast<double>(run.bytes);
  state.counters["groups"] = static_cast<double>(run.groups);
  state.counters["curved"] = run.curved ? 1 : 0;
}

/// Rounds of the network (`compute`), its picture laid out (`draw`) and
/// rendered as `format`, each timed, with the counters; `sizes` gives the
/// network's nodes and links.
template <typename Compute, typename Draw, typename Sizes>
void TimePicture(benchmark::State& state, const char* format, std::size_t haplotypes,
                 std::size_t groups, const network::PictureOptions& options, Compute compute,
                 Draw draw, Sizes sizes) {
  PictureRun run;
  run.haplotypes = haplotypes;
  run.groups = groups;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const auto result = compute();
    run.analysis += Seconds(start);
    start = std::chrono::steady_clock::now();
    const auto graph = draw(result);
    run.layout += Seconds(start);
    start = std::chrono::steady_clock::now();
    const std::string picture = graph->Render(format);
    run.render += Seconds(start);
    benchmark::DoNotOptimize(picture.data());
    run.bytes = picture.size();
    std::tie(run.nodes, run.links) = sizes(result);
  }
  run.curved = network::CurvedLines(options, run.nodes, run.links);
  Count(state, run);
}

/// Arguments: haplotypes; 0 for SVG, 1 for PNG; 1 for curved links
/// whatever the size; groups (0: none, no pies).
void BM_Picture(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  network::SequenceSet set;
  set.rows = SampledHaplotypes(count, 30 * count, 1000, 0.4, count);
  set.names = network::NumberedNames(set.rows.size());
  network::QuietProgress quiet;
  network::PictureOptions options;
  if (state.range(2) != 0) options.lines = network::LinkLines::kCurved;
  const auto groupCount = static_cast<std::size_t>(state.range(3));
  const network::PictureGroups pies = RandomGroups(set.rows.size(), groupCount, count);
  TimePicture(
      state, state.range(1) == 0 ? "svg" : "png", set.rows.size(), groupCount, options,
      [&] { return network::AnalyzeSequences(set, network::AnalysisOptions{}, quiet); },
      [&](const network::NetworkAnalysis& result) {
        return network::DrawNetwork(
            network::ReportInput{set, result, 0, false, groupCount > 0 ? &pies : nullptr}, options);
      },
      [&](const network::NetworkAnalysis& result) {
        return std::pair(set.rows.size(), result.network.links.size());
      });
}
BENCHMARK(BM_Picture)
    ->ArgNames({"haplotypes", "png", "curved", "groups"})
    ->Args({50, 0, 0, 0})
    ->Args({50, 0, 1, 0})  // what straight lines save
    ->Args({200, 0, 0, 0})
    ->Args({200, 0, 0, 6})  // pies, ticks and legends
    ->Args({200, 1, 0, 6})
    ->Args({600, 0, 0, 0})
    ->Args({600, 1, 0, 0})
    ->Args({1000, 0, 0, 6})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

/// The picture of an inferring method's network, by the one picture path.
/// Arguments: haplotypes; 0 for SVG, 1 for PNG, 2 for PDF; 0 for mjn, 1 for
/// tcs; groups (0: none).
void BM_InferredPicture(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  static constexpr std::array<const char*, 3> kFormats = {"svg", "png", "pdf"};
  const bool tcs = state.range(2) != 0;
  network::SequenceSet set;
  set.rows = SampledHaplotypes(count, 30 * count, 1000, 0.4, count);
  set.names = network::NumberedNames(set.rows.size());
  const network::PictureOptions options;
  const auto groupCount = static_cast<std::size_t>(state.range(3));
  const network::PictureGroups pies = RandomGroups(set.rows.size(), groupCount, count);
  TimePicture(
      state, kFormats.at(static_cast<std::size_t>(state.range(1))), set.rows.size(), groupCount,
      options,
      [&] {
        return tcs ? network::StatisticalParsimony(set.rows, network::StatisticalParsimonyOptions{})
                   : network::MedianJoining(set.rows, network::MedianJoiningOptions{});
      },
      [&](const network::InferredNetwork& result) {
        return network::DrawPicture(
            network::InferredPicture({set, result, groupCount > 0 ? &pies : nullptr}), options);
      },
      [](const network::InferredNetwork& result) {
        return std::pair(result.nodes.size(), result.links.size());
      });
}
BENCHMARK(BM_InferredPicture)
    ->ArgNames({"haplotypes", "format", "tcs", "groups"})
    ->Args({227, 0, 0, 6})
    ->Args({227, 1, 0, 6})
    ->Args({227, 2, 0, 6})
    ->Args({227, 0, 1, 6})
    ->Args({227, 1, 1, 6})
    ->Args({227, 2, 1, 6})
    ->Args({1700, 0, 0, 6})
    ->Args({1700, 1, 0, 6})
    ->Args({1700, 0, 1, 6})
    ->Args({1700, 1, 1, 6})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace
}  // namespace vek::bench

BENCHMARK_MAIN();
