// The estimated supports and counts against their closed forms on K_1500,
// the 64 x 64 grid and the hypercubes Q_11 to Q_13 (network/spanning/graph_families.h):
// per graph, the projections made, the median, 99th percentile and worst
// relative error of the supports, the median stated relative standard error,
// the share of links within two stated standard errors, the error of the
// count by Lanczos quadrature (the elimination is left out) against its
// stated half-width, and the time. A Markdown table on standard
// output.
//
//   vek_support_accuracy [threads]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "network/execution/worker_team.h"
#include "network/spanning/block_estimate.h"
#include "network/spanning/graph_families.h"

namespace {

using vek::network::KnownGraph;

double Quantile(std::vector<double> values, double share) {
  const auto at =
      values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

void Row(const std::string& name, const KnownGraph& known, vek::network::WorkerTeam& team) {
  const auto start = std::chrono::steady_clock::now();
  const vek::network::BlockEstimate estimate = vek::network::EstimateBlock(known.graph, team, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<double> error;
  std::vector<double> stated;
  std::size_t covered = 0;
  for (std::size_t e = 0; e < known.support.size(); ++e) {
    const double exact = known.support[e];
    const double difference = std::fabs(estimate.support[e] - exact);
    error.push_back(difference / exact);
    stated.push_back(estimate.supportError[e] / exact);
    if (difference <= 2.0 * estimate.supportError[e]) ++covered;
  }
  std::printf(
      "| %s | %zu | %zu | %.2f %% | %.2f %% | %.2f %% | %.2f %% | %.1f %% | %.4f (± %.4f) | %.1f s "
      "|\n",
      name.c_str(), known.graph.u.size(), estimate.projections, 100 * Quantile(error, 0.5),
      100 * Quantile(error, 0.99), 100 * Quantile(error, 1.0), 100 * Quantile(stated, 0.5),
      100.0 * static_cast<double>(covered) / static_cast<double>(error.size()),
      std::fabs(estimate.log10Trees - known.log10Trees), estimate.log10TreesError, seconds);
  static_cast<void>(std::fflush(stdout));
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 4;
  vek::network::WorkerTeam team(threads);
  std::printf(
      "| graph | links | projections | median error | 99th percentile | worst | median stated "
      "error | within 2 stated | log10 count: error (stated) | time |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  Row("K_1500", vek::network::CompleteGraph(1500), team);
  Row("grid 64 x 64", vek::network::GridGraph(64), team);
  Row("Q_11", vek::network::Hypercube(11), team);
  Row("Q_12", vek::network::Hypercube(12), team);
  Row("Q_13", vek::network::Hypercube(13), team);
  Row("Q_14", vek::network::Hypercube(14), team);
  return 0;
}
