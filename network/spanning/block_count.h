#pragma once
// The spanning trees of one block's multigraph, counted by Kirchhoff's
// matrix-tree theorem, and how many of them hold each of its links.
//
// With L the block's Laplacian and M the matrix L without the row and column
// of one node r, the block has det M spanning trees, and the trees that hold
// a link between nodes u and v number det M times the link's effective
// resistance, adj(M)[u][u] + adj(M)[v][v] - 2 adj(M)[u][v] (terms of r left
// out). Both are found exactly from their residues modulo enough primes of
// 62 bits: M is inverted modulo each prime, det M times the inverse is the
// adjugate. Every count lies between 0 and the product of the node degrees
// other than r's (a spanning tree is known by the edge that leads from each
// such node towards r), so primes whose product passes that bound give them
// exactly.
//
// Inverting costs about s^3 products per prime for s = nodes - 1. A block is
// counted exactly while s^3 times the number of primes stays within
// kExactWork (about a second on one core per 10^9 products, shared out among
// the threads); beyond that (510 nodes or more when every two nodes of the
// block are linked, more for sparser blocks) the counts are approximate,
// given as a power of ten: up to kDenseNodes, the logarithm of det M and the
// effective resistances in double precision by Cholesky's factorisation of
// M (s^3 / 2 operations and 16 s^2 bytes: a second or two at the limit);
// beyond, estimated (block_estimate.h) with work and memory in proportion to
// the links.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/spanning/block_estimate.h"
#include "network/spanning/block_graph.h"

namespace vek::network {

class WorkerTeam;

/// Products that an exact count may take.
inline constexpr double kExactWork = 1e10;
/// Rows of the largest block factorised densely, in double precision.
inline constexpr std::size_t kDenseNodes = 1024;

struct BlockCount {
  bool exact = true;
  /// The block's spanning trees (exact only).
  mpz_class trees;
  double log10Trees = 0.0;
  /// Per link, in the block's order: the trees that hold it (one copy of it,
  /// for a link of several copies; exact only) and its support, that number
  /// over the block's trees.
  std::vector<mpz_class> linkTrees;
  std::vector<double> support;
  /// Half the width of the interval about log10Trees that holds the count:
  /// 0 when exact, rounding alone when factorised.
  double log10TreesError = 0.0;
  /// Per link, the standard error of an estimated support (projections
  /// only; empty when the supports are exact or factorised), and the
  /// projections made.
  std::vector<double> supportError;
  std::size_t projections = 0;
};

/// Whether the block is counted exactly within `exactWork` products.
bool CountsExactly(const BlockGraph& block, double exactWork = kExactWork);

/// About how many products CountBlock takes for `block`: what decides
/// whether it is worth a team of its own.
double CountingWork(const BlockGraph& block, double exactWork = kExactWork);

/// Counts `block`, exactly when that takes at most `exactWork` products; the
/// primes are shared out among the team.
/// Supports estimated by projection (block_estimate.h) aim for `precision`.
BlockCount CountBlock(const BlockGraph& block, WorkerTeam& team, double exactWork = kExactWork,
                      const SupportPrecision& precision = {});

/// The complete graph on `nodeCount` nodes (at least 2), by Cayley's
/// formula: nodeCount^(nodeCount - 2) spanning trees, each link in
/// 2 nodeCount^(nodeCount - 3) of them (support 2 / nodeCount). Every link
/// counts alike, so linkTrees and support hold one entry, for each of them.
BlockCount CountCompleteBlock(std::uint32_t nodeCount);

}  // namespace vek::network
