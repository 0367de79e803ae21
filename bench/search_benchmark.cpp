// Benchmarks of the tree search: the distances of the real twelve primates,
// the search on them and on a tie-heavy twelve, and the exhaustive search
// against the fast one. The whole runs are in whole_run_benchmark.cpp.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "base/results_file.h"
#include "bench/bench_inputs.h"
#include "bench/heap_counter.h"
#include "search/distance_matrix.h"
#include "search/exhaustive_search_oracle.h"
#include "search/tree_list.h"
#include "search/tree_search.h"

namespace vek::bench {
namespace {

void BM_ComputeDistancesPrimates12(benchmark::State& state) {
  const auto sequences = ReadPrimates(12);
  DistanceMatrix distances;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeDistances(sequences->table, sequences->figures, distances));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeDistancesPrimates12)->Unit(benchmark::kMicrosecond);

/// The fast search on `search`, the list released after each round.
void RunFastSearch(benchmark::State& state, const Search& search) {
  TreeList trees;
  std::int64_t listed = 0;
  std::int64_t bytes = 0;
  std::int16_t minimalSum = 0;
  for (auto _ : state) {
    minimalSum = search.bound;
    const std::int64_t before = HeapBytes();
    SearchMinimalTrees(search.distances, search.seqCount, minimalSum, trees);
    listed = trees.size();
    bytes = HeapBytes() - before;
    trees.ClearTrees();
  }
  state.counters["trees"] = static_cast<double>(listed);
  state.counters["minimalSum"] = minimalSum;
  state.counters["time_per_tree"] = benchmark::Counter(
      static_cast<double>(listed),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_tree"] =
      static_cast<double>(bytes) / static_cast<double>(std::max<std::int64_t>(listed, 1));
}

void BM_SearchPrimates12(benchmark::State& state) {
  const Search search = Prepare(*ReadPrimates(12));
  RunFastSearch(state, search);
}
BENCHMARK(BM_SearchPrimates12)->Unit(benchmark::kMicrosecond);

void BM_SearchHypercube12(benchmark::State& state) {
  const Search search = Prepare(*Hypercube(static_cast<int>(state.range(0))));
  RunFastSearch(state, search);
}
BENCHMARK(BM_SearchHypercube12)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FastSearchPrimates(benchmark::State& state) {
  const Search search = Prepare(*ReadPrimates(static_cast<int>(state.range(0))));
  RunFastSearch(state, search);
}
BENCHMARK(BM_FastSearchPrimates)->DenseRange(8, 10)->Unit(benchmark::kMicrosecond);

void BM_ExhaustiveSearchPrimates(benchmark::State& state) {
  const Search search = Prepare(*ReadPrimates(static_cast<int>(state.range(0))));
  TreeList trees;
  std::int64_t listed = 0;
  std::int16_t minimalSum = 0;
  for (auto _ : state) {
    minimalSum = search.bound;
    test::ExhaustiveSearchTrees(search.distances, search.seqCount, minimalSum, trees);
    listed = trees.size();
    trees.ClearTrees();
  }
  state.counters["trees"] = static_cast<double>(listed);
  state.counters["minimalSum"] = minimalSum;
}
BENCHMARK(BM_ExhaustiveSearchPrimates)->DenseRange(8, 9)->Unit(benchmark::kMillisecond);
// About 886 million candidates: one round is enough.
BENCHMARK(BM_ExhaustiveSearchPrimates)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vek::bench

BENCHMARK_MAIN();
