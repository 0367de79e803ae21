// Grouping the rows into haplotypes at 40,000 and 80,000 rows of 1,000
// columns: --collapse on a sequence file (identity under the reference
// rule), the haplotypes of `vek haplotypes` and `vek stats` under the
// reference and the pairwise rule, and the compared rows `vek stats` takes.
// Each should take about twice as long at twice the rows.
//
// The rows: 8,000 haplotypes, each a copy of an earlier one with one to
// three changes, and every row one of them; one row in five misses cells,
// a run of leading gaps (up to 100) or a few scattered N.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "groups/haplotypes.h"
#include "network/input/collapse.h"

namespace vek::bench {
namespace {

constexpr std::size_t kColumns = 1000;
constexpr std::size_t kHaplotypes = 8000;

network::SequenceSet MakeRows(std::size_t rows) {
  static const char kBases[] = "ACGT";
  std::mt19937_64 random(rows);
  std::vector<std::string> distinct;
  std::string first(kColumns, 'A');
  for (char& c : first) c = kBases[random() % 4];
  distinct.push_back(first);
  while (distinct.size() < kHaplotypes) {
    std::string row = distinct[random() % distinct.size()];
    for (int m = 1 + static_cast<int>(random() % 3); m > 0; --m)
      row[random() % kColumns] = kBases[random() % 4];
    distinct.push_back(std::move(row));
  }
  network::SequenceSet set;
  for (std::size_t r = 0; r < rows; ++r) {
    std::string row = r < distinct.size() ? distinct[r] : distinct[random() % distinct.size()];
    if (r > 0 && random() % 5 == 0) {
      if (random() % 2 == 0) {
        std::fill_n(row.begin(), 1 + random() % 100, '-');
      } else {
        for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) row[random() % kColumns] = 'N';
      }
    }
    set.rows.push_back(std::move(row));
    set.names.push_back({"s" + std::to_string(r)});
  }
  return set;
}

const network::SequenceSet& Rows(std::size_t count) {
  static const network::SequenceSet forty = MakeRows(40000);
  static const network::SequenceSet eighty = MakeRows(80000);
  return count == 40000 ? forty : eighty;
}

void BM_Collapse(benchmark::State& state) {
  const network::SequenceSet& set = Rows(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t merged = 0;
    const network::SequenceSet out = network::CollapseIdentical(set, merged);
    benchmark::DoNotOptimize(out.rows.size());
  }
}
BENCHMARK(BM_Collapse)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_Haplotypes(benchmark::State& state) {
  const network::SequenceSet& set = Rows(static_cast<std::size_t>(state.range(0)));
  const auto rule =
      state.range(1) == 0 ? network::MissingRule::kReference : network::MissingRule::kPairwise;
  const groups::Grouping grouping = groups::Ungrouped(set.names);
  std::size_t haplotypes = 0;
  for (auto _ : state) {
    const groups::HaplotypeTable table = groups::FindHaplotypes(set, rule, grouping);
    haplotypes = table.haplotypes.size();
    benchmark::DoNotOptimize(haplotypes);
  }
  state.counters["haplotypes"] = static_cast<double>(haplotypes);
  state.SetLabel(network::RuleName(rule));
}
BENCHMARK(BM_Haplotypes)->ArgsProduct({{40000, 80000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_ComparedRows(benchmark::State& state) {
  const network::SequenceSet& set = Rows(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const std::vector<std::string> rows =
        groups::ComparedRows(set, network::MissingRule::kPairwise);
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_ComparedRows)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vek::bench

BENCHMARK_MAIN();
