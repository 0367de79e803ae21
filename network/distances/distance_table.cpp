/*
 * Decides whether a square table of 16-bit distances may be kept in memory, and fills one in
 * parallel. The upper triangle is cut into pairs of tiles shared out among the workers; a pair of
 * sequences belongs to exactly one of them, so entries and their mirror images are written without
 * locks.
 */
#include "network/distances/distance_table.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "network/distances/encoded_sequences.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"

namespace vek::network {

namespace {

/// Sequences per tile side: two tiles of long sequences stay in the cache
/// while every pair between them is compared.
constexpr std::size_t kTile = 32;

}  // namespace

bool TableFits(std::size_t count, std::uint32_t largestDistance, std::int64_t memoryBound) {
  if (largestDistance > kLargestTableDistance) return false;
  // In double, because count * count * 2 could wrap in integer arithmetic for a huge count.
  const double bytes = static_cast<double>(count) * static_cast<double>(count) * 2.0;
  if (bytes > static_cast<double>(kLargestTableBytes)) return false;
  if (memoryBound <= 0) return true;
  return bytes < static_cast<double>(memoryBound) / 4.0;
}

DistanceTable ComputeDistanceTable(const EncodedSequences& sequences, WorkerTeam& team,
                                   Progress& progress) {
  if (sequences.largestPossible() > kLargestTableDistance) {
    throw std::length_error("distances do not fit the table");
  }
  const std::size_t n = sequences.count();
  DistanceTable table(n);
  const std::size_t tiles = (n + kTile - 1) / kTile;
  // Tile pairs (i, j), i <= j, row after row.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> work;
  // 70 sequences make 3 tiles, the last holding 6, and 3 * 4 / 2 = 6 tile pairs.
  work.reserve(tiles * (tiles + 1) / 2);
  for (std::size_t i = 0; i < tiles; ++i) {
    for (std::size_t j = i; j < tiles; ++j) work.emplace_back(i, j);
  }
  std::atomic<std::uint64_t> done{0};
  progress.Begin("distances", work.size());
  const DifferenceKernel kernel = sequences.kernel();
  const std::size_t blocks = sequences.blocks();
  ParallelFor(team, work.size(), 1, [&](std::size_t begin, std::size_t end, int worker) {
    for (std::size_t w = begin; w < end; ++w) {
      const std::size_t aBegin = work[w].first * kTile;
      const std::size_t aEnd = std::min(n, aBegin + kTile);
      const std::size_t bBegin = work[w].second * kTile;
      const std::size_t bEnd = std::min(n, bBegin + kTile);
      for (std::size_t a = aBegin; a < aEnd; ++a) {
        const std::uint64_t* rowA = sequences.Row(a);
        // On a diagonal tile this starts just past a, skipping the pair of a with itself and the
        // mirrored pairs; the table's diagonal keeps its initial 0. On other tiles bBegin already
        // exceeds a.
        for (std::size_t b = std::max(bBegin, a + 1); b < bEnd; ++b) {
          // UINT32_MAX rules out an early stop, so the count is exact, and the length check above
          // makes the narrowing lossless.
          table.Set(a, b,
                    static_cast<std::uint16_t>(kernel(rowA, sequences.Row(b), blocks, UINT32_MAX)));
        }
      }
    }
    // fetch_add returns the total before this piece, hence the second addition. Relaxed order is
    // enough: the counter only feeds the progress report.
    const std::uint64_t now =
        done.fetch_add(end - begin, std::memory_order_relaxed) + (end - begin);
    if (worker == 0) progress.Update(now);
  });
  progress.End();
  return table;
}

}  // namespace vek::network
