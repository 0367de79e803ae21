#pragma once
// Matrix inversion modulo a prime of about 62 bits, for exact counting by
// the Chinese remainder theorem.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek::network {

/// Arithmetic modulo an odd p < 2^62; products by a fixed factor use
/// Shoup's precomputed quotient.
class Modulus {
 public:
  explicit Modulus(std::uint64_t p) : p_(p) {}
  std::uint64_t value() const { return p_; }

  std::uint64_t Add(std::uint64_t x, std::uint64_t y) const {
    const std::uint64_t s = x + y;
    return s >= p_ ? s - p_ : s;
  }
  std::uint64_t Sub(std::uint64_t x, std::uint64_t y) const { return x >= y ? x - y : x + p_ - y; }
  std::uint64_t Mul(std::uint64_t x, std::uint64_t y) const;
  /// floor(w * 2^64 / p), for MulBy.
  std::uint64_t Quotient(std::uint64_t w) const;
  /// w * x mod p, with wQuotient = Quotient(w), w < p.
  std::uint64_t MulBy(std::uint64_t w, std::uint64_t wQuotient, std::uint64_t x) const {
    __extension__ using Wide = unsigned __int128;
    const auto q = static_cast<std::uint64_t>((static_cast<Wide>(wQuotient) * x) >> 64);
    const std::uint64_t r = w * x - q * p_;
    return r >= p_ ? r - p_ : r;
  }
  /// The inverse of x, or 0 when x and p share a factor.
  std::uint64_t Inverse(std::uint64_t x) const;
  /// x mod p for a signed x.
  std::uint64_t FromSigned(std::int64_t x) const;

 private:
  std::uint64_t p_;
};

/// Inverts the square matrix `a` (row after row, `size` x `size`, entries
/// below p) in place by Gauss-Jordan elimination without row exchanges, and
/// returns its determinant; returns 0 when a pivot vanishes modulo p (then
/// `a` is left undefined; another prime serves).
std::uint64_t InvertInPlace(std::vector<std::uint64_t>& a, std::size_t size,
                            const Modulus& modulus);

/// Primes p with 2^61 < p < 2^62, the smallest first.
class PrimeSource {
 public:
  /// The i-th prime (0-based); found once, then kept.
  std::uint64_t At(std::size_t i);

 private:
  std::vector<std::uint64_t> primes_;
};

}  // namespace vek::network
