/*
 * Builds graphs whose spanning trees and link supports follow from theory, as references for the
 * estimates. Each builder lists every link once, with no copies, then fills in the logarithm of
 * the count and one support per link in the same order. Complete graphs and hypercubes look alike
 * from every link, so one support, (nodes - 1) / links, serves them all; grids need a sum over
 * eigenvectors for each link.
 */
#include "network/spanning/graph_families.h"

#include <cmath>
#include <numbers>

namespace vek::network {

KnownGraph CompleteGraph(std::uint32_t nodes) {
  KnownGraph known;
  known.graph.nodeCount = nodes;
  for (std::uint32_t b = 1; b < nodes; ++b) {
    for (std::uint32_t a = 0; a < b; ++a) {
      known.graph.u.push_back(a);
      known.graph.v.push_back(b);
    }
  }
  const double n = nodes;
  // Cayley's formula, n^(n - 2) trees: for n = 4 there are 16, and each of the 6 links has support
  // 3 / 6 = 2 / n.
  known.log10Trees = (n - 2.0) * std::log10(n);
  known.support.assign(known.graph.u.size(), 2.0 / n);
  return known;
}

KnownGraph GridGraph(std::uint32_t side) {
  KnownGraph known;
  if (side == 0) return known;
  BlockGraph& g = known.graph;
  g.nodeCount = side * side;
  for (std::uint32_t r = 0; r < side; ++r) {
    for (std::uint32_t c = 0; c < side; ++c) {
      const std::uint32_t x = r * side + c;
      if (c + 1 < side) {
        g.u.push_back(x);
        g.v.push_back(x + 1);
      }
      if (r + 1 < side) {
        g.u.push_back(x);
        g.v.push_back(x + side);
      }
    }
  }
  // The path on `side` nodes: eigenvalue 2 - 2 cos(pi k / side), eigenvector
  // cos(pi k (x + 1/2) / side), normalised.
  const double s = side;
  std::vector<double> lambda(side);
  std::vector<std::vector<double>> vector(side, std::vector<double>(side));
  for (std::uint32_t k = 0; k < side; ++k) {
    lambda[k] = 2.0 - 2.0 * std::cos(std::numbers::pi * k / s);
    // The squared cosines add up to side for k = 0 and to side / 2 for any other k.
    const double norm = k == 0 ? std::sqrt(1.0 / s) : std::sqrt(2.0 / s);
    for (std::uint32_t x = 0; x < side; ++x)
      vector[k][x] = norm * std::cos(std::numbers::pi * k * (x + 0.5) / s);
  }
  double logSum = 0.0;
  for (std::uint32_t i = 0; i < side; ++i) {
    for (std::uint32_t j = 0; j < side; ++j) {
      // The grid's eigenvalues are the sums of two path eigenvalues. By Kirchhoff, the product of
      // the nonzero ones over the number of nodes is the count: for side 2, 2 * 2 * 4 / 4 = 4.
      if (i + j > 0) logSum += std::log10(lambda[i] + lambda[j]);
    }
  }
  known.log10Trees = logSum - std::log10(s * s);
  known.support.resize(g.u.size());
  for (std::size_t e = 0; e < g.u.size(); ++e) {
    const std::uint32_t r1 = g.u[e] / side;
    const std::uint32_t c1 = g.u[e] % side;
    const std::uint32_t r2 = g.v[e] / side;
    const std::uint32_t c2 = g.v[e] % side;
    double resistance = 0.0;
    for (std::uint32_t i = 0; i < side; ++i) {
      for (std::uint32_t j = 0; j < side; ++j) {
        // The constant vector has eigenvalue 0 and no difference across a link; its term would be
        // 0 / 0.
        if (i + j == 0) continue;
        const double difference = vector[i][r1] * vector[j][c1] - vector[i][r2] * vector[j][c2];
        resistance += difference * difference / (lambda[i] + lambda[j]);
      }
    }
    known.support[e] = resistance;
  }
  return known;
}

KnownGraph Hypercube(std::uint32_t dimension) {
  KnownGraph known;
  BlockGraph& g = known.graph;
  g.nodeCount = std::uint32_t{1} << dimension;
  for (std::uint32_t x = 0; x < g.nodeCount; ++x) {
    for (std::uint32_t bit = 0; bit < dimension; ++bit) {
      const std::uint32_t y = x ^ (std::uint32_t{1} << bit);
      // Each link is met from both its ends; this keeps it once.
      if (x < y) {
        g.u.push_back(x);
        g.v.push_back(y);
      }
    }
  }
  const double d = dimension;
  // The count is 2^(2^d - d - 1) times the product of k^C(d, k): for d = 3, 2^4 * 2^3 * 3 = 384.
  double log10Trees = (std::pow(2.0, d) - d - 1.0) * std::log10(2.0);
  double choose = 1.0;  // C(d, k)
  for (std::uint32_t k = 1; k <= dimension; ++k) {
    choose = choose * (d - k + 1) / k;
    log10Trees += choose * std::log10(static_cast<double>(k));
  }
  known.log10Trees = log10Trees;
  known.support.assign(g.u.size(), (std::pow(2.0, d) - 1.0) / (d * std::pow(2.0, d - 1.0)));
  return known;
}

}  // namespace vek::network
