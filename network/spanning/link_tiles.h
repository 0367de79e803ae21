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
// Memory: two blocks of rows and their distances per worker, and the kept
// pairs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/located_error.h"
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

/// The processes that share the tiles. Process `rank()` of `ranks()` takes
/// the tiles t with t % ranks() == rank().
class LinkExchange {
 public:
  virtual ~LinkExchange() = default;
  virtual int rank() const = 0;
  virtual int ranks() const = 0;
  /// Brings every process's kept links to process 0 along a reduction tree,
  /// `merge` joining two sets at each step (the second into the first). At
  /// process 0 it returns the whole set, elsewhere an empty one. `failure`,
  /// when not empty, says why this process has no set: process 0 then throws
  /// a LinkExchangeError naming it, the others return at once.
  virtual std::vector<CandidateLink> Gather(
      std::vector<CandidateLink> mine, const std::string& failure,
      const std::function<void(std::vector<CandidateLink>& into, std::vector<CandidateLink>& from)>&
          merge) = 0;
  /// Gives every process process 0's `links` and `sum`.
  virtual void Share(std::vector<CandidateLink>& links, std::uint64_t& sum) = 0;
};

/// Another process could not find its links: a failure of the job, not of
/// the input (Fault::kFailure).
class LinkExchangeError : public LocatedError {
 public:
  explicit LinkExchangeError(const std::string& message)
      : LocatedError(Location{}, message, Fault::kFailure) {}
};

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
/// With an exchange of several processes, each takes its share of the
/// tiles and every one gets the links.
MinimalLinks FindMinimalLinksByTiles(const EncodedSequences& sequences,
                                     const ComparablePairs* pairs, const TileOptions& options,
                                     WorkerTeam& team, Progress& progress);

}  // namespace vek::network
