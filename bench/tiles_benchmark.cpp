// The tiles of pairs against the popcount kernel alone, on one FASTA file:
// the distinct sequences encoded as vek network encodes them, then (1) every
// pair's distance counted in the tiles' own blocks and summed, nothing kept
// (the kernel's time), and (2) the minimal links from the tiles. Also the
// figures the cluster estimate needs: the time per tile and the cost of one
// merge of two kept sets.
//
//   vek_tiles_bench FASTA THREADS [ROUNDS]
//
// Prints `name value` lines; each time is the least of ROUNDS (default 1).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "network/distances/encoded_sequences.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "network/spanning/link_tiles.h"

namespace {

using Clock = std::chrono::steady_clock;
using vek::network::CandidateLink;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string> DistinctRows(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      rows.emplace_back();
    } else if (!rows.empty()) {
      for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      rows.back() += line;
    }
  }
  std::unordered_set<std::string> seen;
  std::vector<std::string> distinct;
  for (std::string& row : rows) {
    if (seen.insert(row).second) distinct.push_back(std::move(row));
  }
  return distinct;
}

/// Every distance, in blocks of `side` rows as the tiles take them.
std::uint64_t KernelAlone(const vek::network::EncodedSequences& rows, std::size_t side,
                          vek::network::WorkerTeam& team) {
  const std::size_t n = rows.count();
  std::vector<std::pair<std::size_t, std::size_t>> tiles;
  for (std::size_t i = 0; i < n; i += side) {
    for (std::size_t j = i; j < n; j += side) tiles.emplace_back(i, j);
  }
  std::atomic<std::uint64_t> total{0};
  const auto kernel = rows.kernel();
  const std::size_t blocks = rows.blocks();
  constexpr std::size_t kRun = 16;
  vek::network::ParallelFor(team, tiles.size(), 1, [&](std::size_t begin, std::size_t end, int) {
    std::uint64_t sum = 0;
    for (std::size_t t = begin; t < end; ++t) {
      const auto [r, c] = tiles[t];
      const std::size_t rEnd = std::min(n, r + side);
      const std::size_t cEnd = std::min(n, c + side);
      for (std::size_t i0 = r; i0 < rEnd; i0 += kRun) {
        for (std::size_t j0 = r == c ? i0 : c; j0 < cEnd; j0 += kRun) {
          for (std::size_t i = i0; i < std::min(rEnd, i0 + kRun); ++i) {
            for (std::size_t j = r == c ? std::max(j0, i + 1) : j0; j < std::min(cEnd, j0 + kRun);
                 ++j) {
              sum += kernel(rows.Row(i), rows.Row(j), blocks, UINT32_MAX);
            }
          }
        }
      }
    }
    total.fetch_add(sum, std::memory_order_relaxed);
  });
  return total.load();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: vek_tiles_bench FASTA THREADS [ROUNDS]\n";
    return 2;
  }
  const int threads = std::stoi(argv[2]);
  const int rounds = argc > 3 ? std::stoi(argv[3]) : 1;
  const std::vector<std::string> rows = DistinctRows(argv[1]);
  vek::network::WorkerTeam team(threads);
  const vek::network::EncodedSequences encoded(rows, vek::network::EncodeOptions{}, team);
  const std::size_t n = encoded.count();
  const std::size_t side =
      vek::network::ChooseTileSide(n, encoded.stride() * sizeof(std::uint64_t));
  const std::size_t blocks = (n + side - 1) / side;
  const std::size_t tiles = blocks * (blocks + 1) / 2;

  double kernel = 1e300;
  double links = 1e300;
  std::uint64_t checksum = 0;
  vek::network::MinimalLinks found;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    checksum = KernelAlone(encoded, side, team);
    kernel = std::min(kernel, Since(start));
    vek::network::QuietProgress quiet;
    start = Clock::now();
    found = vek::network::FindMinimalLinksByTiles(encoded, nullptr, {}, team, quiet);
    links = std::min(links, Since(start));
  }
  // One merge as a process of a job makes it: two kept sets of the size of
  // the whole network's links, joined and filtered on one thread.
  double merge = 1e300;
  for (int round = 0; round < std::max(rounds, 3); ++round) {
    std::vector<CandidateLink> into = found.links;
    std::vector<CandidateLink> from = found.links;
    for (CandidateLink& link : from) link.distance += 1;  // a second, longer copy
    vek::network::LinkFilter filter(n);
    const auto start = Clock::now();
    into.insert(into.end(), from.begin(), from.end());
    filter.Keep(into);
    merge = std::min(merge, Since(start));
  }
  std::printf("sequences %zu\ncolumns %zu\nthreads %d\nside %zu\ntiles %zu\n", n, encoded.columns(),
              team.size(), side, tiles);
  std::printf("kernel_seconds %.3f\ntiles_seconds %.3f\nratio %.2f\n", kernel, links,
              links / kernel);
  std::printf("tile_cpu_seconds %.6f\nmerge_seconds %.4f\nlinks %zu\nchecksum %llu\n",
              links * team.size() / static_cast<double>(tiles), merge, found.links.size(),
              static_cast<unsigned long long>(checksum));
  return 0;
}
