#include "network/spanning/block_estimate.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <random>
#include <stdexcept>

#include "network/execution/worker_team.h"

namespace vek::network {

namespace {

/// Random vectors for the trace of log A, and Lanczos steps for each.
constexpr std::size_t kProbes = 32;  // a batch; at most kLargestProbes within kProbeWork
constexpr std::size_t kLargestProbes = 512;
constexpr double kProbeWork = 2e10;
constexpr std::size_t kLanczosSteps = 240;
/// Standard errors in the half-width of a count's interval.
constexpr double kCountErrors = 3.0;
/// The least projections for the resistances (a multiple of the batch), and
/// the relative precision of the solves.
constexpr std::size_t kLeastProjections = 128;
constexpr double kSolverPrecision = 1e-6;
/// Projections made whatever their cost, unless the target is met sooner.
constexpr std::size_t kUsualProjections = 256;
constexpr std::size_t kLargestIterations = 5000;
constexpr double kTolerance = 1e-8;
constexpr std::uint64_t kSeed = 0x5eed0b10c4e57ULL;

/// The Laplacian by its links, a link of c copies weighing c.
struct Laplacian {
  std::size_t n = 0;
  std::vector<std::uint32_t> first;  ///< per node, into neighbour and weight
  std::vector<std::uint32_t> neighbour;
  std::vector<double> weight;
  std::vector<double> degree;

  /// y = (L + J/n) x.
  void Apply(const std::vector<double>& x, std::vector<double>& y) const {
    double sum = 0.0;
    for (const double value : x) sum += value;
    const double mean = sum / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
      double acc = degree[i] * x[i];
      for (std::uint32_t k = first[i]; k < first[i + 1]; ++k) acc -= weight[k] * x[neighbour[k]];
      y[i] = acc + mean;
    }
  }
};

Laplacian LaplacianOf(const BlockGraph& block) {
  Laplacian l;
  l.n = block.nodeCount;
  l.first.assign(l.n + 1, 0);
  l.degree.assign(l.n, 0.0);
  for (std::size_t e = 0; e < block.u.size(); ++e) {
    ++l.first[block.u[e] + 1];
    ++l.first[block.v[e] + 1];
  }
  for (std::size_t i = 0; i < l.n; ++i) l.first[i + 1] += l.first[i];
  l.neighbour.resize(2 * block.u.size());
  l.weight.resize(2 * block.u.size());
  std::vector<std::uint32_t> fill(l.first.begin(), l.first.end() - 1);
  for (std::size_t e = 0; e < block.u.size(); ++e) {
    const auto w = static_cast<double>(block.CopiesOf(e));
    const std::uint32_t a = block.u[e];
    const std::uint32_t b = block.v[e];
    l.neighbour[fill[a]] = b;
    l.weight[fill[a]++] = w;
    l.neighbour[fill[b]] = a;
    l.weight[fill[b]++] = w;
    l.degree[a] += w;
    l.degree[b] += w;
  }
  return l;
}

/// +-1 entries from `seed`.
std::vector<double> SignVector(std::size_t size, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<double> z(size);
  for (std::size_t i = 0; i < size; i += 64) {
    const std::uint64_t bits = random();
    for (std::size_t k = 0; k < 64 && i + k < size; ++k)
      z[i + k] = ((bits >> k) & 1) != 0 ? 1.0 : -1.0;
  }
  return z;
}

double Dot(const std::vector<double>& x, const std::vector<double>& y) {
  double sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) sum += x[i] * y[i];
  return sum;
}

/// The eigenvalues of the symmetric tridiagonal matrix (diagonal d,
/// off-diagonal e[i] between i and i + 1) into d, and the first component
/// of each eigenvector into first (the implicit QL method).
void TridiagonalEigen(std::vector<double>& d, std::vector<double> e, std::vector<double>& first) {
  const int n = static_cast<int>(d.size());
  first.assign(d.size(), 0.0);
  if (n == 0) return;
  first[0] = 1.0;
  e.resize(d.size(), 0.0);
  e[static_cast<std::size_t>(n - 1)] = 0.0;
  auto at = [](std::vector<double>& v, int i) -> double& { return v[static_cast<std::size_t>(i)]; };
  for (int l = 0; l < n; ++l) {
    for (int iteration = 0; iteration < 60; ++iteration) {
      int m = l;
      for (; m < n - 1; ++m) {
        const double dd = std::fabs(at(d, m)) + std::fabs(at(d, m + 1));
        if (std::fabs(at(e, m)) <= std::numeric_limits<double>::epsilon() * dd) break;
      }
      if (m == l) break;
      double g = (at(d, l + 1) - at(d, l)) / (2.0 * at(e, l));
      double r = std::hypot(g, 1.0);
      g = at(d, m) - at(d, l) + at(e, l) / (g + std::copysign(r, g));
      double s = 1.0;
      double c = 1.0;
      double p = 0.0;
      int i = m - 1;
      bool underflow = false;
      for (; i >= l; --i) {
        const double f = s * at(e, i);
        const double b = c * at(e, i);
        r = std::hypot(f, g);
        at(e, i + 1) = r;
        if (r == 0.0) {
          at(d, i + 1) -= p;
          at(e, m) = 0.0;
          underflow = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = at(d, i + 1) - p;
        r = (at(d, i) - g) * s + 2.0 * c * b;
        p = s * r;
        at(d, i + 1) = g + p;
        g = c * r - b;
        const double z = at(first, i + 1);
        at(first, i + 1) = s * at(first, i) + c * z;
        at(first, i) = c * at(first, i) - s * z;
      }
      if (underflow) continue;
      at(d, l) -= p;
      at(e, l) = g;
      at(e, m) = 0.0;
    }
  }
}

/// The Gauss quadrature of log over the Lanczos matrix (diagonal alpha,
/// off-diagonal beta), its first `steps` rows.
double GaussLog(const std::vector<double>& alpha, const std::vector<double>& beta,
                std::size_t steps) {
  std::vector<double> d(alpha.begin(), alpha.begin() + static_cast<std::ptrdiff_t>(steps));
  std::vector<double> e(beta.begin(),
                        beta.begin() + static_cast<std::ptrdiff_t>(std::min(beta.size(), steps)));
  std::vector<double> first;
  TridiagonalEigen(d, e, first);
  double sum = 0.0;
  for (std::size_t k = 0; k < d.size(); ++k) {
    const double theta = std::max(d[k], std::numeric_limits<double>::min());
    sum += first[k] * first[k] * std::log(theta);
  }
  return sum;
}

struct Quadrature {
  double value = 0.0;
  /// How far the value moved over the last quarter of the steps: the
  /// quadrature's own error estimate (0 when Lanczos ended early, exactly).
  double change = 0.0;
};

/// z' log(A) z for A = D^-1/2 (L + J/n) D^-1/2, by Lanczos and Gauss
/// quadrature.
Quadrature QuadratureOfLog(const Laplacian& l, const std::vector<double>& scale,
                           const std::vector<double>& z) {
  const std::size_t n = l.n;
  const std::size_t steps = std::min(n, kLanczosSteps);
  std::vector<double> q(z);
  const double norm = std::sqrt(Dot(z, z));
  for (double& x : q) x /= norm;
  std::vector<double> previous(n, 0.0);
  std::vector<double> scaled(n);
  std::vector<double> w(n);
  std::vector<double> alpha;
  std::vector<double> beta;
  double lastBeta = 0.0;
  bool ended = false;
  for (std::size_t j = 0; j < steps; ++j) {
    for (std::size_t i = 0; i < n; ++i) scaled[i] = scale[i] * q[i];
    l.Apply(scaled, w);
    for (std::size_t i = 0; i < n; ++i) w[i] *= scale[i];
    const double a = Dot(q, w);
    alpha.push_back(a);
    for (std::size_t i = 0; i < n; ++i) w[i] -= a * q[i] + lastBeta * previous[i];
    const double b = std::sqrt(Dot(w, w));
    if (b <= 1e-12) ended = true;
    if (j + 1 == steps || ended) break;
    beta.push_back(b);
    lastBeta = b;
    previous.swap(q);
    for (std::size_t i = 0; i < n; ++i) q[i] = w[i] / b;
  }
  const double squared = norm * norm;
  Quadrature result;
  result.value = squared * GaussLog(alpha, beta, alpha.size());
  const std::size_t earlier = alpha.size() - alpha.size() / 4;
  if (!ended && earlier < alpha.size()) {
    result.change = std::fabs(result.value - squared * GaussLog(alpha, beta, earlier));
  }
  return result;
}

/// Solves (L + J/n) x = b by conjugate gradients, preconditioned by the
/// diagonal.
std::vector<double> Solve(const Laplacian& l, const std::vector<double>& b,
                          std::size_t& iterations) {
  const std::size_t n = l.n;
  std::vector<double> x(n, 0.0);
  std::vector<double> r(b);
  std::vector<double> inverse(n);
  for (std::size_t i = 0; i < n; ++i)
    inverse[i] = 1.0 / (l.degree[i] + 1.0 / static_cast<double>(n));
  std::vector<double> z(n);
  for (std::size_t i = 0; i < n; ++i) z[i] = inverse[i] * r[i];
  std::vector<double> p(z);
  std::vector<double> ap(n);
  double rz = Dot(r, z);
  const double target = kTolerance * kTolerance * Dot(b, b);
  iterations = 0;
  for (; iterations < kLargestIterations && Dot(r, r) > target; ++iterations) {
    l.Apply(p, ap);
    const double step = rz / Dot(p, ap);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] += step * p[i];
      r[i] -= step * ap[i];
    }
    for (std::size_t i = 0; i < n; ++i) z[i] = inverse[i] * r[i];
    const double next = Dot(r, z);
    const double ratio = next / rz;
    rz = next;
    for (std::size_t i = 0; i < n; ++i) p[i] = z[i] + ratio * p[i];
  }
  return x;
}

using Entry = std::pair<std::uint32_t, double>;

/// The Laplacian's off-diagonal entries, row by row, each row by neighbour;
/// parallel links are one entry.
std::vector<std::vector<Entry>> OffDiagonalRows(const Laplacian& l) {
  std::vector<std::vector<Entry>> adjacent(l.n);
  for (std::size_t i = 0; i < l.n; ++i) {
    auto& row = adjacent[i];
    for (std::uint32_t k = l.first[i]; k < l.first[i + 1]; ++k)
      row.emplace_back(l.neighbour[k], -l.weight[k]);
    std::sort(row.begin(), row.end());
    std::size_t kept = 0;
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (kept > 0 && row[kept - 1].first == row[k].first) {
        row[kept - 1].second += row[k].second;
      } else {
        row[kept++] = row[k];
      }
    }
    row.resize(kept);
  }
  return adjacent;
}

/// The Laplacian as the elimination leaves it: the rows of the nodes not
/// gone yet, the log of the pivots so far.
struct Elimination {
  std::vector<std::vector<Entry>> adjacent;
  std::vector<double> diagonal;
  std::vector<std::uint8_t> gone;
  std::size_t left = 0;
  double logDeterminant = 0.0;
};

/// Row i of `row` after node v's elimination with `column` (its entries,
/// a = a_iv among them), into `merged`: without v, with -a_iv a_jv / pivot
/// added for every other j.
void EliminateFromRow(const std::vector<Entry>& row, const std::vector<Entry>& column,
                      std::uint32_t i, std::uint32_t v, double a, double pivot,
                      std::vector<Entry>& merged) {
  merged.clear();
  std::size_t x = 0;
  std::size_t y = 0;
  while (x < row.size() || y < column.size()) {
    if (y < column.size() && column[y].first == i) {
      ++y;
      continue;
    }
    if (x < row.size() && row[x].first == v) {
      ++x;
      continue;
    }
    if (y == column.size() || (x < row.size() && row[x].first < column[y].first)) {
      merged.push_back(row[x++]);
    } else if (x == row.size() || column[y].first < row[x].first) {
      merged.emplace_back(column[y].first, -a * column[y].second / pivot);
      ++y;
    } else {
      merged.emplace_back(row[x].first, row[x].second - a * column[y].second / pivot);
      ++x;
      ++y;
    }
  }
}

/// Eliminates the nodes one by one in order of fewest neighbours (each step
/// a Schur complement: the node's neighbours become linked among
/// themselves) while the rest is sparse. False when a pivot is not positive
/// or the links made along the way exceed what a dense rest of
/// `denseRemainder` rows would hold.
bool EliminateSparseNodes(Elimination& e, std::size_t denseRemainder) {
  const std::size_t n = e.adjacent.size();
  using Key = std::pair<std::size_t, std::uint32_t>;  // degree, node
  std::priority_queue<Key, std::vector<Key>, std::greater<>> queue;
  for (std::uint32_t i = 0; i < n; ++i) queue.emplace(e.adjacent[i].size(), i);
  // The links made along the way stay within what the dense rest may hold.
  const std::size_t largestEntries = 2 * denseRemainder * denseRemainder + 4 * n;
  std::size_t entries = 0;
  for (const auto& row : e.adjacent) entries += row.size();
  std::vector<Entry> merged;
  while (e.left > 1) {
    const auto [degree, v] = queue.top();
    if (e.gone[v] != 0 || degree != e.adjacent[v].size()) {
      queue.pop();
      continue;
    }
    if (3 * degree >= e.left) break;  // the rest is dense
    queue.pop();
    const double pivot = e.diagonal[v];
    if (!(pivot > 0.0)) return false;
    e.logDeterminant += std::log(pivot);
    const std::vector<Entry> column = std::move(e.adjacent[v]);
    e.adjacent[v].clear();
    e.gone[v] = 1;
    --e.left;
    for (const auto& [i, a] : column) {
      e.diagonal[i] -= a * a / pivot;
      EliminateFromRow(e.adjacent[i], column, i, v, a, pivot, merged);
      entries += merged.size();
      entries -= e.adjacent[i].size();
      e.adjacent[i].swap(merged);
      queue.emplace(e.adjacent[i].size(), i);
    }
    entries -= column.size();
    if (entries > largestEntries) return false;
  }
  return true;
}

/// The dense rest of the elimination without its last node, row by row, and
/// its size; empty when it exceeds `denseRemainder` rows.
std::optional<std::pair<std::vector<double>, std::size_t>> DenseRest(const Elimination& e,
                                                                     std::size_t denseRemainder) {
  const std::size_t n = e.adjacent.size();
  std::vector<std::uint32_t> rest;
  std::vector<std::uint32_t> position(n, UINT32_MAX);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (e.gone[i] == 0) {
      position[i] = static_cast<std::uint32_t>(rest.size());
      rest.push_back(i);
    }
  }
  const std::size_t s = rest.size() - 1;
  if (s > denseRemainder) return std::nullopt;
  std::vector<double> c(s * s, 0.0);
  for (std::size_t r = 0; r < s; ++r) {
    c[r * s + r] = e.diagonal[rest[r]];
    for (const auto& [j, a] : e.adjacent[rest[r]]) {
      if (position[j] < s) c[r * s + position[j]] = a;
    }
  }
  return std::make_pair(std::move(c), s);
}

/// Adds log det of the `s` by `s` matrix `c` to `logDeterminant` by a
/// Cholesky factorisation in place; false when `c` is not positive definite.
bool AddCholeskyLogDeterminant(std::vector<double>& c, std::size_t s, WorkerTeam& team,
                               double& logDeterminant) {
  for (std::size_t j = 0; j < s; ++j) {
    double d = c[j * s + j];
    const double* rj = c.data() + j * s;
    for (std::size_t k = 0; k < j; ++k) d -= rj[k] * rj[k];
    if (!(d > 0.0)) return false;
    const double root = std::sqrt(d);
    c[j * s + j] = root;
    logDeterminant += 2.0 * std::log(root);
    const std::size_t below = s - j - 1;
    auto column = [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = j + 1 + begin; i < j + 1 + end; ++i) {
        const double* ri = c.data() + i * s;
        double sum = ri[j];
        for (std::size_t k = 0; k < j; ++k) sum -= ri[k] * rj[k];
        c[i * s + j] = sum / root;
      }
    };
    if (below * j < (1U << 16)) {
      column(0, below);
    } else {
      ParallelFor(team, below, 16,
                  [&](std::size_t begin, std::size_t end, int) { column(begin, end); });
    }
  }
  return true;
}

/// log det of the Laplacian without its last node left, by eliminating the
/// nodes one by one in order of fewest neighbours, the rest by a dense
/// Cholesky factorisation once it is dense. Empty when that rest would
/// exceed `denseRemainder` rows, or the links made along the way the entries
/// it would hold.
std::optional<double> LogDeterminantByElimination(const Laplacian& l, std::size_t denseRemainder,
                                                  WorkerTeam& team) {
  Elimination e{OffDiagonalRows(l), l.degree, std::vector<std::uint8_t>(l.n, 0), l.n, 0.0};
  if (!EliminateSparseNodes(e, denseRemainder)) return std::nullopt;
  if (e.left <= 1) return e.logDeterminant;
  auto rest = DenseRest(e, denseRemainder);
  if (!rest) return std::nullopt;
  if (!AddCholeskyLogDeterminant(rest->first, rest->second, team, e.logDeterminant)) {
    return std::nullopt;
  }
  return e.logDeterminant;
}

/// Per link: the total weight of the links between its two ends.
std::vector<double> PairWeights(const BlockGraph& block) {
  const std::size_t links = block.u.size();
  std::vector<std::uint32_t> order(links);
  for (std::uint32_t e = 0; e < links; ++e) order[e] = e;
  auto ends = [&](std::uint32_t e) { return std::minmax(block.u[e], block.v[e]); };
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t x, std::uint32_t y) { return ends(x) < ends(y); });
  std::vector<double> weight(links, 0.0);
  for (std::size_t first = 0; first < links;) {
    std::size_t last = first;
    double sum = 0.0;
    while (last < links && ends(order[last]) == ends(order[first]))
      sum += static_cast<double>(block.CopiesOf(order[last++]));
    for (std::size_t k = first; k < last; ++k) weight[order[k]] = sum;
    first = last;
  }
  return weight;
}

/// The resistances by projection, each with a control variate that is
/// known exactly. With z = B' W^1/2 g for random signs g (so that E[z z'] =
/// L), a = (u - v)' L^+ z has E[a^2] = R, the link's resistance, and
/// c = (u - v)' D^-1 z has E[a c] = 1/d_u + 1/d_v and E[c^2] = (u - v)'
/// D^-1 L D^-1 (u - v) = 1/d_u + 1/d_v + 2 w_uv / (d_u d_v), both exact.
/// With beta = E[a c] / E[c^2], R = E[(a - beta c)^2] + E[a c]^2 / E[c^2],
/// and only the first term is sampled: where L^+ is close to a multiple of
/// D^-1 on the link (well linked blocks), it is a small part of R, and the
/// sampling error shrinks with it (to nothing on a complete block).
void EstimateSupports(const BlockGraph& block, const Laplacian& l, WorkerTeam& team,
                      const SupportPrecision& precision, BlockEstimate& estimate) {
  const std::size_t n = l.n;
  const std::size_t links = block.u.size();
  const std::vector<double> pairWeight = PairWeights(block);
  std::vector<double> beta(links);
  std::vector<double> known(links);
  for (std::size_t e = 0; e < links; ++e) {
    const double du = l.degree[block.u[e]];
    const double dv = l.degree[block.v[e]];
    const double ac = 1.0 / du + 1.0 / dv;
    const double cc = ac + 2.0 * pairWeight[e] / (du * dv);
    beta[e] = ac / cc;
    known[e] = ac * ac / cc;
  }
  std::vector<double> sum2(links, 0.0);
  std::vector<double> sum4(links, 0.0);
  std::vector<double> support(links, 0.0);
  std::vector<double> error(links, 0.0);
  constexpr std::size_t kBatch = 32;
  std::vector<std::vector<double>> solved(kBatch);
  std::vector<std::vector<double>> control(kBatch);
  std::vector<std::size_t> iterations(kBatch, 0);
  const double linkWork = 2.0 * static_cast<double>(links) + static_cast<double>(n);
  std::size_t largest = precision.largestProjections;
  std::size_t k = 0;
  std::vector<double> relative(links);
  while (k < largest) {
    ParallelFor(team, kBatch, 1, [&](std::size_t begin, std::size_t end, int) {
      for (std::size_t j = begin; j < end; ++j) {
        const std::vector<double> sign = SignVector(links, kSeed + kProbes + k + j);
        std::vector<double> z(n, 0.0);
        for (std::size_t e = 0; e < links; ++e) {
          const double value = sign[e] * std::sqrt(static_cast<double>(block.CopiesOf(e)));
          z[block.u[e]] += value;
          z[block.v[e]] -= value;
        }
        solved[j] = Solve(l, z, iterations[j]);
        for (std::size_t i = 0; i < n; ++i) z[i] /= l.degree[i];
        control[j] = std::move(z);
      }
    });
    k += kBatch;
    ParallelFor(team, links, 4096, [&](std::size_t begin, std::size_t end, int) {
      for (std::size_t e = begin; e < end; ++e) {
        const std::uint32_t u = block.u[e];
        const std::uint32_t v = block.v[e];
        for (std::size_t j = 0; j < kBatch; ++j) {
          const double r =
              (solved[j][u] - solved[j][v]) - beta[e] * (control[j][u] - control[j][v]);
          sum2[e] += r * r;
          sum4[e] += r * r * r * r;
        }
        const auto count = static_cast<double>(k);
        const double mean = sum2[e] / count;
        const double variance =
            std::max(0.0, (sum4[e] / count - mean * mean)) * count / (count - 1);
        support[e] = mean + known[e];
        // The solver's tolerance bounds what the sampling error can reach.
        error[e] = std::hypot(std::sqrt(variance / count), kSolverPrecision * support[e]);
        relative[e] = error[e] / support[e];
      }
    });
    if (k == kBatch) {
      // Within the work the precision allows, more projections than the
      // least where they are cheap.
      double work = 0.0;
      for (const std::size_t count : iterations) work += static_cast<double>(count + 2) * linkWork;
      work /= kBatch;
      const auto affordable = static_cast<std::size_t>(precision.work / std::max(work, 1.0));
      largest = std::clamp(affordable / kBatch * kBatch, kUsualProjections, largest);
    }
    if (k >= kLeastProjections && k % (4 * kBatch) == 0) {
      const auto at = relative.begin() + static_cast<std::ptrdiff_t>(links * 99 / 100);
      std::nth_element(relative.begin(), at, relative.end());
      if (*at <= precision.target) break;
    }
  }
  estimate.projections = k;
  double total = 0.0;
  for (std::size_t e = 0; e < links; ++e)
    total += support[e] * static_cast<double>(block.CopiesOf(e));
  // Every spanning tree holds n - 1 links.
  const double factor = total > 0.0 ? static_cast<double>(n - 1) / total : 0.0;
  estimate.support.resize(links);
  estimate.supportError.resize(links);
  for (std::size_t e = 0; e < links; ++e) {
    estimate.support[e] = std::clamp(support[e] * factor, 0.0, 1.0);
    estimate.supportError[e] = error[e] * factor;
  }
}

}  // namespace

SupportPrecision SupportPrecision::WithTarget(double target) {
  SupportPrecision precision;
  const double growth = std::max(1.0, std::pow(precision.target / target, 2));
  precision.largestProjections = static_cast<std::size_t>(std::min(
      1e7, std::ceil(static_cast<double>(precision.largestProjections) * growth / 32) * 32));
  precision.work *= growth;
  precision.target = target;
  return precision;
}

BlockEstimate EstimateBlock(const BlockGraph& block, WorkerTeam& team, std::size_t denseRemainder,
                            const SupportPrecision& precision) {
  if (block.nodeCount < 2) throw std::invalid_argument("a block has two nodes or more");
  const Laplacian l = LaplacianOf(block);
  const std::size_t n = l.n;
  std::vector<double> scale(n);
  double logDiagonal = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(l.degree[i] > 0.0)) throw std::invalid_argument("a block node without links");
    scale[i] = 1.0 / std::sqrt(l.degree[i]);
    logDiagonal += std::log(l.degree[i]);
  }

  BlockEstimate estimate;
  if (const auto logDeterminant = LogDeterminantByElimination(l, denseRemainder, team)) {
    estimate.log10Trees = *logDeterminant / std::log(10.0);
    // Rounding alone: a few units in the last place per pivot.
    estimate.log10TreesError =
        1e-13 * (std::fabs(estimate.log10Trees) + static_cast<double>(n) * 1e-3);
  } else {
    // Probes a batch at a time while they are cheap and the mean's standard
    // error is not yet three times within 2e-4 of the logarithm.
    const double probeWork =
        static_cast<double>(std::min(n, kLanczosSteps)) *
        (2.0 * static_cast<double>(block.u.size()) + 8.0 * static_cast<double>(n));
    std::vector<Quadrature> quadrature;
    double trace = 0.0;
    double change = 0.0;
    double standardError = 0.0;
    while (true) {
      const std::size_t done = quadrature.size();
      quadrature.resize(done + kProbes);
      ParallelFor(team, kProbes, 1, [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t k = begin; k < end; ++k) {
          // The first batch's seeds as they always were; the others' past
          // the projections'.
          const std::uint64_t seed = done == 0 ? kSeed + k : kSeed + (1ULL << 40) + done + k;
          quadrature[done + k] = QuadratureOfLog(l, scale, SignVector(n, seed));
        }
      });
      const auto probes = static_cast<double>(quadrature.size());
      trace = 0.0;
      change = 0.0;
      for (const Quadrature& value : quadrature) {
        trace += value.value;
        change += value.change;
      }
      trace /= probes;
      change /= probes;
      double spread = 0.0;
      for (const Quadrature& value : quadrature)
        spread += (value.value - trace) * (value.value - trace);
      standardError = std::sqrt(spread / (probes - 1) / probes);
      const double logarithm = std::fabs(logDiagonal + trace - std::log(static_cast<double>(n)));
      if (quadrature.size() >= kLargestProbes || kCountErrors * standardError <= 2e-4 * logarithm ||
          probeWork * (probes + kProbes) > kProbeWork) {
        break;
      }
    }
    estimate.log10Trees = (logDiagonal + trace - std::log(static_cast<double>(n))) / std::log(10.0);
    // Three standard errors of the mean over the probes, and the quadrature's
    // own movement over its last steps.
    estimate.log10TreesError = (kCountErrors * standardError + change) / std::log(10.0);
  }
  EstimateSupports(block, l, team, precision, estimate);
  return estimate;
}

}  // namespace vek::network
