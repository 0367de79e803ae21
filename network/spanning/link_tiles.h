#pragma once
// The links of the minimum spanning network from tiles of pairs.
//
// The pairs are cut into tiles: a block of rows against a block of rows (a
// block against itself on the diagonal). In each tile every distance is
// counted, a minimal spanning forest of the tile's own pairs is grown by
// Prim's method, and only the pairs whose distance equals the largest on the
// forest's path between their ends are kept: those that lie in some minimal
// forest of the tile. The filter loses nothing: a pair in some minimal tree
// of all pairs has no path of strictly shorter pairs between its ends in any
// subset of the pairs, so it lies in some minimal forest of each subset that
// holds it. The kept sets are merged along a reduction tree (the workers'
// sets, then the processes' sets through a LinkExchange), filtered again at
// each merge by Kruskal's method by distance class; the last filter leaves
// exactly the pairs that lie in some minimal tree.
//
// Across the processes of a job, process 0 holds the sequences and each
// process takes jobs of a RankPlan (rank_plan.h) in rounds, holding the rows
// of one job at a time (held_rows.h).
//
// Memory: two blocks of rows and their distances per worker, and the kept
// pairs; in a job of several processes, the rows of one job per process
// besides (process 0 holds every sequence as well).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/spanning/link_exchange.h"
#include "network/spanning/minimal_links.h"

namespace vek::network {

class ComparablePairs;
class EncodedSequences;
class Progress;
class WorkerTeam;

/// Filters sets of pairs of `count` sequences: keeps those that lie in some
/// minimal spanning forest of the pairs given. Reusable; not shared between
/// threads.
class LinkFilter {
 public:
  explicit LinkFilter(std::size_t count);
  /// Keeps in `links` those in some minimal spanning forest of them, in no
  /// particular order; returns the forest's total length.
  std::uint64_t Keep(std::vector<CandidateLink>& links);

 private:
  std::uint32_t Find(std::uint32_t x);
  std::vector<std::uint32_t> root_;
};

/// Sorts `links` by distance, then by pair number (as MinimalLinks holds them).
void SortLinks(std::vector<CandidateLink>& links);

struct TileOptions {
  /// Rows per block; 0: chosen from the length of the rows.
  std::size_t side = 0;
  /// The other processes; null: this one alone.
  LinkExchange* exchange = nullptr;
};

/// The rows per block for rows of `rowBytes` bytes among `count`.
std::size_t ChooseTileSide(std::size_t count, std::size_t rowBytes);

/// The links of `sequences` in some minimal tree, from tiles; `pairs` (may
/// be null) tells the pairs without a shared column, which have no distance.
/// With an exchange of several processes, this is process 0's part: the
/// others, in HelpWithTiles meanwhile, take their share of the tiles.
MinimalLinks FindMinimalLinksByTiles(const EncodedSequences& sequences,
                                     const ComparablePairs* pairs, const TileOptions& options,
                                     WorkerTeam& team, Progress& progress);

/// A process other than 0: takes its share of each search process 0 starts,
/// until process 0 calls DismissHelpers.
void HelpWithTiles(LinkExchange& exchange, WorkerTeam& team);

/// Process 0: lets the other processes' HelpWithTiles return.
void DismissHelpers(LinkExchange& exchange);

}  // namespace vek::network
