#include "network/spanning/block_count.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "network/execution/worker_team.h"
#include "network/spanning/block_estimate.h"
#include "network/spanning/modular_inverse.h"

namespace vek::network {

namespace {

constexpr std::size_t kPrimeBits = 61;  // every prime used exceeds 2^61

/// The block's reduced Laplacian: node r left out, the others renumbered.
struct Reduced {
  std::uint32_t removed = 0;
  std::size_t size = 0;
  std::vector<std::uint32_t> index;  ///< per node: its row, or size for r
  std::vector<std::int64_t> entries;
};

/// Per node: the links at it, each counted with its copies.
std::vector<std::uint64_t> Degrees(const BlockGraph& block) {
  std::vector<std::uint64_t> degree(block.nodeCount, 0);
  for (std::size_t e = 0; e < block.u.size(); ++e) {
    degree[block.u[e]] += block.CopiesOf(e);
    degree[block.v[e]] += block.CopiesOf(e);
  }
  return degree;
}

std::uint32_t RemovedNode(const std::vector<std::uint64_t>& degree) {
  return static_cast<std::uint32_t>(std::max_element(degree.begin(), degree.end()) -
                                    degree.begin());
}

Reduced Reduce(const BlockGraph& block) {
  const std::vector<std::uint64_t> degree = Degrees(block);
  Reduced reduced;
  reduced.removed = RemovedNode(degree);
  reduced.size = block.nodeCount - 1;
  reduced.index.resize(block.nodeCount);
  for (std::uint32_t node = 0, row = 0; node < block.nodeCount; ++node) {
    reduced.index[node] =
        node == reduced.removed ? static_cast<std::uint32_t>(reduced.size) : row++;
  }
  const std::size_t s = reduced.size;
  reduced.entries.assign(s * s, 0);
  for (std::uint32_t node = 0; node < block.nodeCount; ++node) {
    const std::uint32_t i = reduced.index[node];
    if (i < s) reduced.entries[i * s + i] = static_cast<std::int64_t>(degree[node]);
  }
  for (std::size_t e = 0; e < block.u.size(); ++e) {
    const std::uint32_t i = reduced.index[block.u[e]];
    const std::uint32_t j = reduced.index[block.v[e]];
    if (i < s && j < s) {
      const auto copies = static_cast<std::int64_t>(block.CopiesOf(e));
      reduced.entries[i * s + j] -= copies;
      reduced.entries[j * s + i] -= copies;
    }
  }
  return reduced;
}

/// Bits of the bound: the product of the degrees of every node but r.
std::size_t BoundBits(const std::vector<std::uint64_t>& degree, std::uint32_t removed) {
  mpz_class bound = 1;
  for (std::uint32_t node = 0; node < degree.size(); ++node) {
    if (node != removed) {
      mpz_class factor;
      mpz_import(factor.get_mpz_t(), 1, 1, sizeof(std::uint64_t), 0, 0, &degree[node]);
      bound *= factor;
    }
  }
  return mpz_sizeinbase(bound.get_mpz_t(), 2);
}

std::size_t PrimesNeeded(std::size_t boundBits) { return boundBits / kPrimeBits + 1; }

double Work(std::size_t size, std::size_t primes) {
  const auto s = static_cast<double>(size);
  return s * s * s * static_cast<double>(primes);
}

/// Residues of det M and of every link's tree count modulo one prime;
/// empty when the prime does not serve.
std::vector<std::uint64_t> Residues(const BlockGraph& block, const Reduced& reduced,
                                    const Modulus& modulus) {
  const std::size_t s = reduced.size;
  std::vector<std::uint64_t> a(s * s);
  for (std::size_t i = 0; i < s * s; ++i) a[i] = modulus.FromSigned(reduced.entries[i]);
  const std::uint64_t determinant = InvertInPlace(a, s, modulus);
  if (determinant == 0) return {};
  std::vector<std::uint64_t> residues;
  residues.reserve(block.u.size() + 1);
  residues.push_back(determinant);
  for (std::size_t e = 0; e < block.u.size(); ++e) {
    const std::uint32_t i = reduced.index[block.u[e]];
    const std::uint32_t j = reduced.index[block.v[e]];
    std::uint64_t resistance = 0;
    if (i < s) resistance = modulus.Add(resistance, a[i * s + i]);
    if (j < s) resistance = modulus.Add(resistance, a[j * s + j]);
    if (i < s && j < s) {
      resistance = modulus.Sub(resistance, modulus.Add(a[i * s + j], a[j * s + i]));
    }
    residues.push_back(modulus.Mul(resistance, determinant));
  }
  return residues;
}

BlockCount ExactCount(const BlockGraph& block, const Reduced& reduced, std::size_t boundBits,
                      WorkerTeam& team) {
  const std::size_t values = block.u.size() + 1;
  std::vector<mpz_class> combined(values, 0);
  mpz_class product = 1;
  PrimeSource primes;
  std::size_t next = 0;
  std::size_t goodBits = 0;
  // Rounds of one prime per worker until the primes that served pass the bound.
  while (mpz_sizeinbase(product.get_mpz_t(), 2) <= boundBits || product == 1) {
    const std::size_t wanted =
        PrimesNeeded(boundBits) - std::min(PrimesNeeded(boundBits), goodBits);
    const std::size_t round =
        std::max<std::size_t>(1, std::min<std::size_t>(std::max<std::size_t>(wanted, 1),
                                                       static_cast<std::size_t>(team.size())));
    std::vector<std::uint64_t> moduli(round);
    for (std::size_t i = 0; i < round; ++i) moduli[i] = primes.At(next++);
    std::vector<std::vector<std::uint64_t>> residues(round);
    if (round == 1 || reduced.size < 16) {
      for (std::size_t i = 0; i < round; ++i)
        residues[i] = Residues(block, reduced, Modulus(moduli[i]));
    } else {
      ParallelFor(team, round, 1, [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t i = begin; i < end; ++i) {
          residues[i] = Residues(block, reduced, Modulus(moduli[i]));
        }
      });
    }
    for (std::size_t i = 0; i < round; ++i) {
      if (residues[i].empty()) continue;
      // Garner's step: x + product * ((r - x) / product mod p).
      const Modulus modulus(moduli[i]);
      const std::uint64_t productMod = mpz_fdiv_ui(product.get_mpz_t(), moduli[i]);
      const std::uint64_t inverse = modulus.Inverse(productMod);
      for (std::size_t k = 0; k < values; ++k) {
        const std::uint64_t current = mpz_fdiv_ui(combined[k].get_mpz_t(), moduli[i]);
        const std::uint64_t step = modulus.Mul(modulus.Sub(residues[i][k], current), inverse);
        mpz_class addend = product;
        mpz_mul_ui(addend.get_mpz_t(), addend.get_mpz_t(), step);
        combined[k] += addend;
      }
      mpz_mul_ui(product.get_mpz_t(), product.get_mpz_t(), moduli[i]);
      ++goodBits;
    }
  }
  BlockCount count;
  count.exact = true;
  count.trees = combined[0];
  long exponent = 0;
  const double mantissa = mpz_get_d_2exp(&exponent, count.trees.get_mpz_t());
  count.log10Trees = std::log10(mantissa) + static_cast<double>(exponent) * std::log10(2.0);
  count.linkTrees.assign(combined.begin() + 1, combined.end());
  count.support.reserve(count.linkTrees.size());
  for (const auto& trees : count.linkTrees) {
    count.support.push_back(mpq_class(trees, count.trees).get_d());
  }
  return count;
}

BlockCount ApproximateCount(const BlockGraph& block, const Reduced& reduced) {
  const std::size_t s = reduced.size;
  // Cholesky: M = C C^T, C lower triangular, kept in the lower half of c.
  std::vector<double> c(s * s);
  for (std::size_t i = 0; i < s * s; ++i) c[i] = static_cast<double>(reduced.entries[i]);
  double logDeterminant = 0.0;
  for (std::size_t j = 0; j < s; ++j) {
    double diagonal = c[j * s + j];
    for (std::size_t k = 0; k < j; ++k) diagonal -= c[j * s + k] * c[j * s + k];
    if (!(diagonal > 0.0)) throw std::runtime_error("block matrix not positive definite");
    const double root = std::sqrt(diagonal);
    c[j * s + j] = root;
    logDeterminant += 2.0 * std::log10(root);
    for (std::size_t i = j + 1; i < s; ++i) {
      double sum = c[i * s + j];
      const double* ri = c.data() + i * s;
      const double* rj = c.data() + j * s;
      for (std::size_t k = 0; k < j; ++k) sum -= ri[k] * rj[k];
      c[i * s + j] = sum / root;
    }
  }
  // The inverse of C (lower triangular), then M^-1 = C^-T C^-1 as needed.
  std::vector<double> inverse(s * s, 0.0);  // inverse[i * s + k]: (C^-1)[i][k]
  for (std::size_t k = 0; k < s; ++k) {
    inverse[k * s + k] = 1.0 / c[k * s + k];
    for (std::size_t i = k + 1; i < s; ++i) {
      double sum = 0.0;
      for (std::size_t m = k; m < i; ++m) sum -= c[i * s + m] * inverse[m * s + k];
      inverse[i * s + k] = sum / c[i * s + i];
    }
  }
  // (M^-1)[x][y] = sum over rows m of (C^-1)[m][x] (C^-1)[m][y].
  auto entry = [&](std::size_t x, std::size_t y) {
    double sum = 0.0;
    for (std::size_t m = std::max(x, y); m < s; ++m) sum += inverse[m * s + x] * inverse[m * s + y];
    return sum;
  };
  BlockCount count;
  count.exact = false;
  count.log10Trees = logDeterminant;
  count.log10TreesError = 1e-12 * std::max(1.0, std::fabs(logDeterminant));
  count.support.reserve(block.u.size());
  for (std::size_t e = 0; e < block.u.size(); ++e) {
    const std::uint32_t i = reduced.index[block.u[e]];
    const std::uint32_t j = reduced.index[block.v[e]];
    double resistance = 0.0;
    if (i < s) resistance += entry(i, i);
    if (j < s) resistance += entry(j, j);
    if (i < s && j < s) resistance -= 2.0 * entry(i, j);
    count.support.push_back(std::clamp(resistance, 0.0, 1.0));
  }
  return count;
}

}  // namespace

BlockCount CountCompleteBlock(std::uint32_t nodeCount) {
  if (nodeCount < 2) throw std::invalid_argument("a block has two nodes or more");
  BlockCount count;
  mpz_ui_pow_ui(count.trees.get_mpz_t(), nodeCount, nodeCount - 2);
  const double k = nodeCount;
  count.log10Trees = (k - 2.0) * std::log10(k);
  // 2 k^(k-3) = (k - 1) k^(k-2) / (k (k - 1) / 2).
  mpz_class linkTrees;
  if (nodeCount == 2) {
    linkTrees = 1;
  } else {
    mpz_ui_pow_ui(linkTrees.get_mpz_t(), nodeCount, nodeCount - 3);
    linkTrees *= 2;
  }
  count.linkTrees.push_back(std::move(linkTrees));
  count.support.push_back(2.0 / k);
  return count;
}

bool CountsExactly(const BlockGraph& block, double exactWork) {
  if (block.nodeCount <= 2) return true;
  const std::vector<std::uint64_t> degree = Degrees(block);
  return Work(block.nodeCount - 1, PrimesNeeded(BoundBits(degree, RemovedNode(degree)))) <=
         exactWork;
}

double CountingWork(const BlockGraph& block, double exactWork) {
  if (block.nodeCount <= 2) return static_cast<double>(block.u.size());
  const std::vector<std::uint64_t> degree = Degrees(block);
  const std::size_t size = block.nodeCount - 1;
  const double exact = Work(size, PrimesNeeded(BoundBits(degree, RemovedNode(degree))));
  if (exact <= exactWork) return exact;
  if (size <= kDenseNodes) return Work(size, 1);
  // The estimate's elimination, factorisation and solves: far more than any
  // small block.
  return exactWork;
}

BlockCount CountBlock(const BlockGraph& block, WorkerTeam& team, double exactWork,
                      const SupportPrecision& precision) {
  if (block.nodeCount < 2) throw std::invalid_argument("a block has two nodes or more");
  if (block.nodeCount == 2) {
    // Parallel links between two nodes: each copy is one spanning tree.
    std::uint64_t copies = 0;
    for (std::size_t e = 0; e < block.u.size(); ++e) copies += block.CopiesOf(e);
    BlockCount count;
    mpz_import(count.trees.get_mpz_t(), 1, 1, sizeof(std::uint64_t), 0, 0, &copies);
    count.log10Trees = std::log10(static_cast<double>(copies));
    count.linkTrees.assign(block.u.size(), mpz_class(1));
    count.support.assign(block.u.size(), 1.0 / static_cast<double>(copies));
    return count;
  }
  const std::vector<std::uint64_t> degree = Degrees(block);
  const std::size_t boundBits = BoundBits(degree, RemovedNode(degree));
  const std::size_t size = block.nodeCount - 1;
  if (Work(size, PrimesNeeded(boundBits)) <= exactWork) {
    return ExactCount(block, Reduce(block), boundBits, team);
  }
  if (size <= kDenseNodes) return ApproximateCount(block, Reduce(block));
  BlockEstimate estimate = EstimateBlock(block, team, kDenseRemainder, precision);
  BlockCount count;
  count.exact = false;
  count.log10Trees = estimate.log10Trees;
  count.log10TreesError = estimate.log10TreesError;
  count.support = std::move(estimate.support);
  count.supportError = std::move(estimate.supportError);
  count.projections = estimate.projections;
  return count;
}

}  // namespace vek::network
