#pragma once
// The spanning trees of a block too large for a dense factorisation,
// estimated with work in proportion to its links.
//
// The logarithm of the count is found by eliminating the nodes one by one,
// fewest neighbours first (the Schur complement of each: its neighbours
// become linked among themselves), and factorising the rest by Cholesky's
// method once it is dense; the product of the pivots is the count. Blocks
// that are long chains of cycles eliminate with hardly any new links; blocks
// that are well linked throughout (random sequences at one distance) leave a
// dense rest. Up to kDenseRemainder rows of rest (128 MB, a few seconds)
// this is the count in double precision.
//
// Beyond, with L the block's Laplacian (a link of c copies weighs c) and J the
// matrix of ones, L + J/n has the eigenvalues of L but with 1 in place of
// the 0 of the constant vector, so the block has det(L + J/n) / n spanning
// trees (Kirchhoff). Its logarithm, with D the diagonal of L, is
// log det D + trace log A - log n for A = D^-1/2 (L + J/n) D^-1/2, and the
// trace is estimated by stochastic Lanczos quadrature: for random vectors z
// of entries +-1, z' log(A) z comes from the Gauss quadrature that a Lanczos
// run from z gives. A block that leaves so large a dense rest is well linked,
// so that A is well conditioned and the quadrature converges in few steps;
// the estimate is then within about 1 % of the logarithm.
//
// A link's support is its weight times its effective resistance
// (u - v)' L^+ (u - v). The resistances are estimated by random projection
// (Spielman and Srivastava): with B the links' incidence matrix and W their
// weights, L^+ B' W^1/2 times random vectors of +-1 over the links, each
// found by conjugate gradients, gives every resistance at once as a mean of
// squares. Alone, k such vectors give each within about the root of 2/k
// (9 % at 256). Here the same vectors times D^-1 serve as a control variate
// whose mean and whose product with the first are known exactly (see
// EstimateSupports), so that only what D^-1 misses of L^+ is sampled: on a
// complete block nothing, on hypercubes and grids a tenth to a fifth. Each
// support comes with its standard error, from the spread of its own
// samples. The projections go on, in batches, until the 99th percentile of
// the relative standard errors is within SupportPrecision::target, or the
// work it allows is spent (never fewer than 256 projections then). The
// estimates are then scaled so that the supports add up to n - 1, as the
// links of every spanning tree do.
//
// The count's interval: by Lanczos quadrature, three standard errors of the
// mean over the random vectors plus how far the quadrature moved over its
// last quarter of steps; by elimination, rounding alone.
//
// Every random vector comes from a fixed seed and the sums are taken in a
// fixed order, so the estimate is the same at every run and for any number
// of threads.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/spanning/block_graph.h"

namespace vek::network {

class WorkerTeam;

/// How precisely the supports are estimated.
struct SupportPrecision {
  /// The relative standard error that the 99th percentile of the links'
  /// should reach.
  double target = 0.015;
  /// The most projections, and the most work (about the products of the
  /// solves) to spend on them past the first 256.
  std::size_t largestProjections = 8192;
  double work = 1.5e10;

  /// The defaults, with the target `target` and work and projections
  /// grown by the square of how much finer it is.
  static SupportPrecision WithTarget(double target);
};

struct BlockEstimate {
  double log10Trees = 0.0;
  /// Half the width of the interval about log10Trees that holds the count.
  double log10TreesError = 0.0;
  /// Per link of the block (one copy of it): the share of trees that hold it,
  /// and the standard error of that estimate.
  std::vector<double> support;
  std::vector<double> supportError;
  /// The random projections made.
  std::size_t projections = 0;
};

/// Rows of the largest dense rest that the elimination factorises.
inline constexpr std::size_t kDenseRemainder = 4096;

/// Estimates the trees of `block` (connected, at least 2 nodes).
BlockEstimate EstimateBlock(const BlockGraph& block, WorkerTeam& team,
                            std::size_t denseRemainder = kDenseRemainder,
                            const SupportPrecision& precision = {});

}  // namespace vek::network
