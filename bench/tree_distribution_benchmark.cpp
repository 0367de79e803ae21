// The per-tree distribution of a drawn tree, counted and written: what every
// tree of a run costs beyond its drawing, at 12, 400 and 1500 positions of the
// twelve hypercube corners.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>

#include "base/results_file.h"
#include "bench/bench_inputs.h"
#include "search/tree_list.h"
#include "search/tree_search.h"
#include "sequences/distribution.h"
#include "sequences/mutation_counts.h"
#include "tree_drawing/orientation.h"
#include "tree_drawing/tree_distribution.h"

namespace vek::bench {
namespace {

void BM_TreeDistribution(benchmark::State& state) {
  try {
    const int positions = static_cast<int>(state.range(0));
    if (positions % 4 != 0) throw std::runtime_error("positions must be a multiple of 4");
    const auto sequences = Hypercube(positions / 4);
    const Search search = Prepare(*sequences);
    TreeList trees;
    ListOrientedTrees(search, trees);
    if (trees.empty()) throw std::runtime_error("no tree of the hypercube corners");
    ResultsFile results = NullResults();
    auto counts = std::make_unique<MutationCounts>();
    std::int64_t index = 0;
    for (auto _ : state) {
      CountTreeMutations(trees.at(index), sequences->table, sequences->figures, *counts);
      WriteDistribution(*counts, sequences->figures, results);
      index = index + 1 < trees.size() ? index + 1 : 0;
    }
    state.counters["positions"] = positions;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_TreeDistribution)->Arg(12)->Arg(400)->Arg(1500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vek::bench
