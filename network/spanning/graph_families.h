#pragma once
// Graphs whose spanning trees and link resistances are known in closed form,
// to hold the estimates against: the complete graph K_n, the side x side
// grid and the hypercube Q_d.
//
// K_n has n^(n-2) trees and every link support 2/n (Cayley). The grid's
// Laplacian is the Kronecker sum of two paths', whose eigenvectors are
// cosines, so its count is the product of its nonzero eigenvalues over the
// nodes and each resistance a sum over the eigenvalues. Q_d has
// 2^(2^d - d - 1) times the product of k^C(d,k) trees, and by symmetry every
// link the support (2^d - 1) / (d 2^(d-1)).

#include <cstdint>
#include <vector>

#include "network/spanning/block_count.h"

namespace vek::network {

struct KnownGraph {
  BlockGraph graph;
  double log10Trees = 0.0;
  /// Per link, its support.
  std::vector<double> support;
};

KnownGraph CompleteGraph(std::uint32_t nodes);
KnownGraph GridGraph(std::uint32_t side);
KnownGraph Hypercube(std::uint32_t dimension);

}  // namespace vek::network
