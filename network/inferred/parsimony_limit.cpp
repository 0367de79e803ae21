#include "network/inferred/parsimony_limit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vek::network {

namespace {

/// ln L(q) for j steps and m = S - j matching columns; 1 - 2q(1 - q/2) is
/// (1 - q)^2, folded into the power of (1 - q).
struct LogLikelihood {
  double j = 1;
  double m = 0;
  double operator()(double q) const {
    if (q <= 0.0) return j > 1 ? -HUGE_VAL : (2 * m + 3) * std::log1p(-q);
    if (q >= 1.0) return -HUGE_VAL;
    return (j - 1) * std::log(2 * q) + (2 * m + 3) * std::log1p(-q) + std::log1p(-q / 2) +
           (j - 1) * std::log(2 - 1.5 * q);
  }
  /// d ln L / dq; it falls with q, so the mode is where it crosses 0.
  double Slope(double q) const {
    return (j - 1) / q - (2 * m + 3) / (1 - q) - 0.5 / (1 - q / 2) - 1.5 * (j - 1) / (2 - 1.5 * q);
  }
  double Mode() const {
    if (j <= 1) return 0.0;
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 200 && high - low > 1e-300; ++i) {
      const double mid = 0.5 * (low + high);
      if (Slope(mid) > 0) {
        low = mid;
      } else {
        high = mid;
      }
    }
    return 0.5 * (low + high);
  }
};

/// ∫ f and ∫ q f over [a, b], f = exp(ln L - ln L(mode)), by adaptive
/// Simpson (both integrands refined together, until the first settles to
/// `tolerance`).
struct Moments {
  double mass = 0;
  double mean = 0;  // ∫ q f
};

struct Integrator {
  const LogLikelihood& log;
  double peak = 0;
  double f(double q) const { return std::exp(log(q) - peak); }

  void Simpson(double a, double b, double fa, double fm, double fb, double whole, double wholeQ,
               double tolerance, int depth, Moments& sum) const {
    const double m = 0.5 * (a + b);
    const double lm = 0.5 * (a + m);
    const double rm = 0.5 * (m + b);
    const double flm = f(lm);
    const double frm = f(rm);
    const double h = (b - a) / 12.0;
    const double left = h * (fa + 4 * flm + fm);
    const double right = h * (fm + 4 * frm + fb);
    const double leftQ = h * (a * fa + 4 * lm * flm + m * fm);
    const double rightQ = h * (m * fm + 4 * rm * frm + b * fb);
    const double error = left + right - whole;
    if (depth <= 0 || std::abs(error) <= 15 * tolerance) {
      sum.mass += left + right + error / 15;
      sum.mean += leftQ + rightQ + (leftQ + rightQ - wholeQ) / 15;
      return;
    }
    Simpson(a, m, fa, flm, fm, left, leftQ, tolerance / 2, depth - 1, sum);
    Simpson(m, b, fm, frm, fb, right, rightQ, tolerance / 2, depth - 1, sum);
  }

  void Add(double a, double b, double tolerance, Moments& sum) const {
    const double fa = f(a);
    const double fb = f(b);
    const double m = 0.5 * (a + b);
    const double fm = f(m);
    const double h = (b - a) / 6.0;
    Simpson(a, b, fa, fm, fb, h * (fa + 4 * fm + fb), h * (a * fa + 4 * m * fm + b * fb), tolerance,
            50, sum);
  }
};

}  // namespace

double StepProbability(std::uint32_t step, std::size_t columns) {
  if (step == 0 || step > columns) return 0.0;
  const LogLikelihood log{static_cast<double>(step), static_cast<double>(columns - step)};
  const double mode = log.Mode();
  const Integrator integrator{log, log(mode)};
  // The integrand is sharply peaked: panels whose edges lie at the mode and
  // at doubling multiples of its width on either side, each integrated to a
  // tolerance well below the peak's own area.
  const double width =
      std::sqrt((mode + 1.0 / static_cast<double>(columns)) / static_cast<double>(columns + 3));
  std::vector<double> edges{0.0, 1.0, mode};
  for (int power = -2; power <= 10; ++power) {
    const double k = std::ldexp(1.0, power);
    for (const double edge : {mode - k * width, mode + k * width}) {
      if (edge > 0.0 && edge < 1.0) edges.push_back(edge);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  const double tolerance = 1e-13 * width;
  Moments sum;
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    integrator.Add(edges[e], edges[e + 1], tolerance, sum);
  }
  if (!(sum.mass > 0.0)) return 0.0;
  return std::clamp(1.0 - sum.mean / sum.mass, 0.0, 1.0);
}

double ParsimonyProbability(std::uint32_t differences, std::size_t columns) {
  double product = 1.0;
  for (std::uint32_t j = 1; j <= differences && product > 0.0; ++j) {
    product *= StepProbability(j, columns);
  }
  return product;
}

std::uint32_t ParsimonyLimit(std::size_t columns, double probability) {
  std::uint32_t limit = 0;
  double product = 1.0;
  while (limit < columns) {
    const double next = product * StepProbability(limit + 1, columns);
    if (next < probability) break;
    product = next;
    ++limit;
  }
  return std::max<std::uint32_t>(limit, 1);
}

}  // namespace vek::network
