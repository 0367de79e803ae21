// Benchmarks of the network analysis on generated inputs: sequences evolved
// along a random tree with a few mutations per branch, so that distances tie
// as in real data. With --network_inputs=DIR it also writes the distance
// tables that bench/network_compare.py runs the Python graph libraries on.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/byte_by_byte.h"
#include "network/distances/distance_table.h"
#include "network/distances/encoded_sequences.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "network/inferred/median_joining.h"
#include "network/inferred/statistical_parsimony.h"
#include "network/input/collapse.h"
#include "network/spanning/minimal_links.h"
#include "network/spanning/minimal_network.h"
#include "network/spanning/network_analysis.h"
#include "network/spanning/tree_listing.h"
#include "search/distance_matrix.h"
#include "search/tree_list.h"
#include "search/tree_search.h"

namespace vek::bench {
namespace {

using network::QuietProgress;

/// `count` rows of `length` bases: the first random, each other a copy of a
/// random earlier one with Poisson(`mutations`) changes.
std::vector<std::string> EvolvedRows(std::size_t count, std::size_t length, double mutations,
                                     std::uint64_t seed) {
  static const char kBases[] = "ACGT";
  std::mt19937_64 random(seed);
  std::vector<std::string> rows;
  rows.reserve(count);
  std::string first(length, 'A');
  for (auto& c : first) c = kBases[random() % 4];
  rows.push_back(std::move(first));
  std::poisson_distribution<int> changes(mutations);
  while (rows.size() < count) {
    std::string row = rows[random() % rows.size()];
    for (int m = changes(random); m > 0; --m) row[random() % length] = kBases[random() % 4];
    rows.push_back(std::move(row));
  }
  return rows;
}

/// The twelve corners 0000 .. 1011 of the four-dimensional cube, each
/// coordinate written `repeat` times: about 31500 minimal trees.
std::vector<std::string> Hypercube12(int repeat) {
  std::vector<std::string> rows;
  for (int corner = 0; corner < 12; ++corner) {
    std::string row;
    for (int c = 0; c < 4; ++c)
      row += std::string(static_cast<std::size_t>(repeat), ((corner >> c) & 1) != 0 ? 'C' : 'A');
    rows.push_back(row);
  }
  return rows;
}

network::SequenceSet SetOf(std::vector<std::string> rows) {
  network::SequenceSet set;
  set.names = network::NumberedNames(rows.size());
  set.rows = std::move(rows);
  return set;
}

double PeakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/// Inputs shared between benchmarks, made once.
const std::vector<std::string>& Rows10000x30000() {
  static const auto rows = EvolvedRows(10000, 30000, 2.0, 1);
  return rows;
}

// --- Distances ---------------------------------------------------------

void BM_DistanceTable10000x30000(benchmark::State& state) {
  const auto& rows = Rows10000x30000();
  network::WorkerTeam team(network::ResolveThreadCount(0));
  QuietProgress quiet;
  for (auto _ : state) {
    const network::EncodedSequences encoded(rows, network::EncodeOptions{}, team);
    const network::DistanceTable table = network::ComputeDistanceTable(encoded, team, quiet);
    benchmark::DoNotOptimize(table.At(1, 2));
    state.counters["kept_columns"] = static_cast<double>(encoded.keptColumns());
  }
  state.counters["threads"] = team.size();
  state.counters["pairs"] = 10000.0 * 9999.0 / 2.0;
}
BENCHMARK(BM_DistanceTable10000x30000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// One thread, every pair of 300 sequences of 30,000 positions, every column
/// compared (none dropped): the kernel alone per pair.
struct PairData {
  std::vector<std::string> rows = EvolvedRows(300, 30000, 40.0, 2);
};
const PairData& Pairs() {
  static const PairData data;
  return data;
}

void BitParallelPairs(benchmark::State& state, network::KernelChoice kernel) {
  const auto& rows = Pairs().rows;
  network::WorkerTeam team(1);
  network::EncodeOptions options;
  options.dropInvariantColumns = false;
  options.kernel = kernel;
  const network::EncodedSequences encoded(rows, options, team);
  std::uint64_t pairs = 0;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t a = 0; a < rows.size(); ++a) {
      for (std::size_t b = a + 1; b < rows.size(); ++b) sum += encoded.Distance(a, b);
    }
    benchmark::DoNotOptimize(sum);
    pairs += rows.size() * (rows.size() - 1) / 2;
  }
  state.counters["pairs"] = static_cast<double>(pairs) / static_cast<double>(state.iterations());
}
void BM_PairsBitParallel(benchmark::State& state) {
  BitParallelPairs(state, network::KernelChoice::kBest);
}
void BM_PairsBitParallelPortable(benchmark::State& state) {
  BitParallelPairs(state, network::KernelChoice::kPortable);
}
BENCHMARK(BM_PairsBitParallel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairsBitParallelPortable)->Unit(benchmark::kMillisecond);

void BM_PairsByteByByte(benchmark::State& state) {
  const auto& rows = Pairs().rows;
  std::uint64_t pairs = 0;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t a = 0; a < rows.size(); ++a) {
      for (std::size_t b = a + 1; b < rows.size(); ++b) {
        sum += ByteByByteDifferences(rows[a].data(), rows[b].data(), rows[a].size());
      }
    }
    benchmark::DoNotOptimize(sum);
    pairs += rows.size() * (rows.size() - 1) / 2;
  }
  state.counters["pairs"] = static_cast<double>(pairs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PairsByteByByte)->Unit(benchmark::kMillisecond);

// --- The network after the distances -------------------------------------

void BM_NetworkAfterDistances10000(benchmark::State& state) {
  const auto& rows = Rows10000x30000();
  network::WorkerTeam team(network::ResolveThreadCount(0));
  QuietProgress quiet;
  const network::EncodedSequences encoded(rows, network::EncodeOptions{}, team);
  const network::DistanceTable table = network::ComputeDistanceTable(encoded, team, quiet);
  for (auto _ : state) {
    const network::MinimalLinks links = network::FindMinimalLinks(table, team, quiet);
    const network::MinimalNetwork net = network::BuildNetwork(rows.size(), links, team, quiet);
    state.counters["links"] = static_cast<double>(net.links.size());
    state.counters["log10_trees"] = net.log10TreeCount;
    state.counters["exact"] = net.exact ? 1 : 0;
  }
}
BENCHMARK(BM_NetworkAfterDistances10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_EndToEnd100000x1000(benchmark::State& state) {
  const network::SequenceSet set = SetOf(EvolvedRows(100000, 1000, 1.0, 3));
  QuietProgress quiet;
  for (auto _ : state) {
    const network::NetworkAnalysis analysis =
        network::AnalyzeSequences(set, network::AnalysisOptions{}, quiet);
    state.counters["links"] = static_cast<double>(analysis.network.links.size());
    state.counters["log10_trees"] = analysis.network.log10TreeCount;
    state.counters["table"] = analysis.tableKept ? 1 : 0;
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_EndToEnd100000x1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// `count` random rows of `length` bases: no ties of identity, but a vast
/// tie block at the distance that joins most of them.
std::vector<std::string> RandomRows(std::size_t count, std::size_t length, std::uint64_t seed) {
  static const char kBases[] = "ACGT";
  std::mt19937_64 random(seed);
  std::vector<std::string> rows(count, std::string(length, 'A'));
  for (auto& row : rows) {
    for (auto& c : row) c = kBases[random() % 4];
  }
  return rows;
}

/// 20,000 random 20-mers: one tie block of about 12,000 nodes, beyond an
/// exact count, counted approximately.
void BM_EndToEndRandom20000x20(benchmark::State& state) {
  const network::SequenceSet set = SetOf(RandomRows(20000, 20, 6));
  QuietProgress quiet;
  for (auto _ : state) {
    const network::NetworkAnalysis analysis =
        network::AnalyzeSequences(set, network::AnalysisOptions{}, quiet);
    state.counters["links"] = static_cast<double>(analysis.network.links.size());
    state.counters["log10_trees"] = analysis.network.log10TreeCount;
    state.counters["exact"] = analysis.network.exact ? 1 : 0;
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_EndToEndRandom20000x20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// 50,000 x 1,000 with few changes per branch: most sequences are copies
/// (about 4,900 distinct, the largest group some 19,000). Argument 1: the
/// copies shared (the default); 0 would take every sequence on its own
/// (minutes and many GB, the complete block of 19,000 alone 180 million
/// links), so it is not run.
void BM_EndToEndCopies50000x1000(benchmark::State& state) {
  const network::SequenceSet set = SetOf(EvolvedRows(50000, 1000, 0.15, 7));
  network::AnalysisOptions options;
  options.shareIdentical = state.range(0) != 0;
  QuietProgress quiet;
  for (auto _ : state) {
    const network::NetworkAnalysis analysis = network::AnalyzeSequences(set, options, quiet);
    state.counters["links"] = static_cast<double>(analysis.network.links.size());
    state.counters["groups"] = static_cast<double>(analysis.identical.size());
    state.counters["log10_trees"] = analysis.network.log10TreeCount;
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_EndToEndCopies50000x1000)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

/// The same groups merged first, as --collapse does: the time to match.
void BM_EndToEndCollapsed50000x1000(benchmark::State& state) {
  network::SequenceSet set = SetOf(EvolvedRows(50000, 1000, 0.15, 7));
  std::size_t merged = 0;
  set = network::CollapseIdentical(set, merged);
  QuietProgress quiet;
  for (auto _ : state) {
    const network::NetworkAnalysis analysis =
        network::AnalyzeSequences(set, network::AnalysisOptions{}, quiet);
    state.counters["links"] = static_cast<double>(analysis.network.links.size());
    state.counters["sequences"] = static_cast<double>(set.rows.size());
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_EndToEndCollapsed50000x1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// --- Listing ------------------------------------------------------------

void ListFirst(benchmark::State& state, const network::MinimalNetwork& net, std::uint64_t limit) {
  std::uint64_t trees = 0;
  for (auto _ : state) {
    std::uint64_t edges = 0;
    trees += network::ListMinimalTrees(net, limit, [&](std::span<const network::TreeEdge> tree) {
      edges += tree.back().k;
      return true;
    });
    benchmark::DoNotOptimize(edges);
  }
  state.counters["trees"] = static_cast<double>(trees) / static_cast<double>(state.iterations());
}

network::MinimalNetwork NetworkOf(const std::vector<std::string>& rows) {
  network::AnalysisOptions options;
  options.threads = 1;
  QuietProgress quiet;
  return network::AnalyzeSequences(SetOf(rows), options, quiet).network;
}

void BM_ListHypercube12(benchmark::State& state) {
  static const network::MinimalNetwork net = NetworkOf(Hypercube12(1));
  ListFirst(state, net, 0);
}
BENCHMARK(BM_ListHypercube12)->Unit(benchmark::kMillisecond);

void BM_ProgramsSearchHypercube12(benchmark::State& state) {
  const auto rows = Hypercube12(1);
  DistanceMatrix matrix;
  for (int a = 1; a <= 12; ++a) {
    for (int b = 1; b <= 12; ++b) {
      matrix.At(a, b) = static_cast<std::int16_t>(network::DirectDistance(
          rows, static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - 1),
          network::MissingRule::kReference));
    }
  }
  std::uint64_t trees = 0;
  for (auto _ : state) {
    TreeList list;
    std::int16_t bound = 44;
    SearchMinimalTrees(matrix, 12, bound, list);
    trees += static_cast<std::uint64_t>(list.size());
  }
  state.counters["trees"] = static_cast<double>(trees) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProgramsSearchHypercube12)->Unit(benchmark::kMillisecond);

/// 1,000 sequences with many ties: short rows, few changes, so that
/// identical and equidistant sequences abound; the first million trees.
const std::vector<std::string>& Rows1000() {
  static const auto rows = EvolvedRows(1000, 200, 0.6, 4);
  return rows;
}

void BM_List1000(benchmark::State& state) {
  static const network::MinimalNetwork net = NetworkOf(Rows1000());
  state.counters["log10_count"] = net.log10TreeCount;
  ListFirst(state, net, 1000000);
}
BENCHMARK(BM_List1000)->Unit(benchmark::kMillisecond);

/// The exact count of one complete block of `n` components.
void BM_ExactCompleteBlock(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> rows;
  // n sequences, every two 2 apart: each has one change of its own.
  for (std::size_t k = 0; k < n; ++k) {
    std::string row(n, 'A');
    row[k] = 'C';
    rows.push_back(row);
  }
  network::WorkerTeam team(network::ResolveThreadCount(0));
  QuietProgress quiet;
  const network::EncodedSequences encoded(rows, network::EncodeOptions{}, team);
  const network::DistanceTable table = network::ComputeDistanceTable(encoded, team, quiet);
  const network::MinimalLinks links = network::FindMinimalLinks(table, team, quiet);
  for (auto _ : state) {
    const network::MinimalNetwork net = network::BuildNetwork(n, links, team, quiet);
    state.counters["exact"] = net.exact ? 1 : 0;
    state.counters["log10_trees"] = net.log10TreeCount;
  }
}
BENCHMARK(BM_ExactCompleteBlock)
    ->Arg(100)
    ->Arg(300)
    ->Arg(500)
    ->Arg(510)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// --- Median joining -----------------------------------------------------------

/// `count` sequences of `length` bases: the youngest third of 3 x `count`
/// evolved as EvolvedRows makes them, so that inner nodes go unsampled and
/// median joining has medians to infer.
std::vector<std::string> YoungestRows(std::size_t count, std::size_t length, double mutations,
                                      std::uint64_t seed) {
  std::vector<std::string> all = EvolvedRows(3 * count, length, mutations, seed);
  return {all.end() - static_cast<std::ptrdiff_t>(count), all.end()};
}

/// The mean share of columns where two sequences differ, over about 60 of them.
double Divergence(const std::vector<std::string>& rows) {
  const std::size_t step = std::max<std::size_t>(1, rows.size() / 60);
  double sum = 0;
  std::size_t pairs = 0;
  for (std::size_t a = 0; a < rows.size(); a += step) {
    for (std::size_t b = a + step; b < rows.size(); b += step) {
      sum += network::DirectDistance(rows, a, b, network::MissingRule::kReference);
      ++pairs;
    }
  }
  return pairs == 0 ? 0 : sum / static_cast<double>(pairs) / static_cast<double>(rows[0].size());
}

/// Median joining with every quasi-median enumerated, 300 x 1,700: the
/// first argument is the mutations per copy in tenths, the second epsilon.
void BM_MedianJoining300x1700(benchmark::State& state) {
  const std::vector<std::string> rows =
      YoungestRows(300, 1700, static_cast<double>(state.range(0)) / 10, 300 * 7 + 1700);
  network::MedianJoiningOptions options;
  options.epsilon = static_cast<std::uint32_t>(state.range(1));
  for (auto _ : state) {
    const network::InferredNetwork net = network::MedianJoining(rows, options);
    state.counters["medians"] = static_cast<double>(net.nodes.size() - net.ObservedCount());
    state.counters["links"] = static_cast<double>(net.links.size());
  }
  state.counters["divergence_percent"] = 100 * Divergence(rows);
}
BENCHMARK(BM_MedianJoining300x1700)
    ->Args({7, 0})
    ->Args({15, 0})
    ->Args({30, 0})
    ->Args({60, 0})
    ->Args({7, 1})
    ->Args({15, 1})
    ->Args({30, 1})
    ->Args({7, 2})
    ->Args({15, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

/// Random sequences of four states, which median joining with a tolerance
/// would fill out without end: the time to stop at the default limit.
void BM_MedianJoiningLimitRandom(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto length = static_cast<std::size_t>(state.range(1));
  const std::vector<std::string> rows = RandomRows(count, length, 40);
  network::MedianJoiningOptions options;
  options.epsilon = static_cast<std::uint32_t>(state.range(2));
  for (auto _ : state) {
    try {
      const network::InferredNetwork net = network::MedianJoining(rows, options);
      state.counters["medians"] = static_cast<double>(net.nodes.size() - net.ObservedCount());
      state.counters["stopped"] = 0;
    } catch (const network::MedianLimitError&) {
      state.counters["stopped"] = 1;
    }
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_MedianJoiningLimitRandom)
    ->Args({40, 30, 1})
    ->Args({15, 20, 0})
    ->Args({15, 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// --- The inputs of the side-by-side comparison ----------------------------

const std::vector<std::string>& Rows2000() {
  static const auto rows = EvolvedRows(2000, 1000, 2.0, 5);
  return rows;
}

/// The whole network (one minimal tree, then every pair tested) from the
/// distance table of 2,000 sequences.
void BM_Compare2000Network(benchmark::State& state) {
  network::WorkerTeam team(1);
  QuietProgress quiet;
  const network::EncodedSequences encoded(Rows2000(), network::EncodeOptions{}, team);
  const network::DistanceTable table = network::ComputeDistanceTable(encoded, team, quiet);
  for (auto _ : state) {
    const network::MinimalLinks links = network::FindMinimalLinks(table, team, quiet);
    benchmark::DoNotOptimize(links.minimalSum);
  }
}
BENCHMARK(BM_Compare2000Network)->Unit(benchmark::kMillisecond);

void BM_Compare150List1000(benchmark::State& state) {
  static const network::MinimalNetwork net =
      NetworkOf(std::vector<std::string>(Rows1000().begin(), Rows1000().begin() + 150));
  ListFirst(state, net, 1000);
}
BENCHMARK(BM_Compare150List1000)->Unit(benchmark::kMicrosecond);

/// `count` distinct haplotypes of `length` bases at low divergence, of
/// which the inner nodes must be inferred: sequences evolved along a random
/// tree (each a copy of a random earlier one with Poisson(1) changes, at
/// least one), of which the youngest distinct ones are kept.
std::vector<std::string> EvolvedHaplotypes(std::size_t count, std::size_t length,
                                           std::uint64_t seed) {
  static const char kBases[] = "ACGT";
  std::mt19937_64 random(seed);
  std::string first(length, 'A');
  for (auto& c : first) c = kBases[random() % 4];
  std::vector<std::string> tree{first};
  std::poisson_distribution<int> changes(1.0);
  while (tree.size() < 3 * count) {
    std::string row = tree[random() % tree.size()];
    for (int m = std::max(1, changes(random)); m > 0; --m) {
      row[random() % length] = kBases[random() % 4];
    }
    tree.push_back(std::move(row));
  }
  std::vector<std::string> rows;
  std::set<std::string> seen;
  for (auto at = tree.rbegin(); at != tree.rend() && rows.size() < count; ++at) {
    if (seen.insert(*at).second) rows.push_back(*at);
  }
  return rows;
}

/// Statistical parsimony at the default limit (0.95: 13 steps over 1,000
/// columns), loops kept, on `state.range(0)` haplotypes x 1,000.
void BM_StatisticalParsimony(benchmark::State& state) {
  const auto rows = EvolvedHaplotypes(static_cast<std::size_t>(state.range(0)), 1000, 21);
  for (auto _ : state) {
    const network::InferredNetwork net =
        network::StatisticalParsimony(rows, network::StatisticalParsimonyOptions{});
    state.counters["limit"] = net.connectionLimit;
    state.counters["intermediates"] = static_cast<double>(net.nodes.size() - net.ObservedCount());
    state.counters["links"] = static_cast<double>(net.links.size());
    state.counters["loops"] = static_cast<double>(net.loops);
    state.counters["parts"] = static_cast<double>(net.components);
    state.counters["variable"] = static_cast<double>(net.variableColumns);
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_StatisticalParsimony)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// --- Inputs for the Python graph libraries --------------------------------

void WriteTable(const std::vector<std::string>& rows, const std::string& path) {
  std::ofstream out(path);
  out << rows.size() << '\n';
  for (std::size_t a = 0; a < rows.size(); ++a) {
    for (std::size_t b = 0; b < rows.size(); ++b) {
      out << (b == 0 ? "" : " ")
          << network::DirectDistance(rows, a, b, network::MissingRule::kReference);
    }
    out << '\n';
  }
}

}  // namespace

/// The inputs the side-by-side comparison shares: the hypercube, and 150
/// and 2000 of the evolved sequences.
void WriteComparisonInputs(const std::string& directory) {
  WriteTable(Hypercube12(1), directory + "/hypercube12.txt");
  std::vector<std::string> some(Rows1000().begin(), Rows1000().begin() + 150);
  WriteTable(some, directory + "/evolved150.txt");
  WriteTable(Rows2000(), directory + "/evolved2000.txt");
}

}  // namespace vek::bench

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    constexpr const char* kFlag = "--network_inputs=";
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0) {
      vek::bench::WriteComparisonInputs(argv[i] + std::strlen(kFlag));
      return 0;
    }
    rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
