/*
 * Arithmetic modulo p_ with 128-bit intermediates, the inversion of a matrix on top of it, and a
 * growing list of primes above 2^61 to serve as moduli. Inverse and InvertInPlace both report
 * failure by returning 0.
 */
#include "network/spanning/modular_inverse.h"

#include <gmp.h>

#include <stdexcept>

namespace vek::network {

namespace {
__extension__ using Wide = unsigned __int128;
__extension__ using SignedWide = __int128;
}  // namespace

std::uint64_t Modulus::Mul(std::uint64_t x, std::uint64_t y) const {
  return static_cast<std::uint64_t>(static_cast<Wide>(x) * y % p_);
}

std::uint64_t Modulus::Quotient(std::uint64_t w) const {
  // The scaled quotient that MulBy takes along with w. It fits 64 bits only for w below p_.
  return static_cast<std::uint64_t>((static_cast<Wide>(w) << 64) / p_);
}

// Each remainder stays congruent to its coefficient times x. For x = 3 and p = 7 the coefficient
// ends at -2, which becomes 5, and 3 * 5 = 15 leaves 1.
std::uint64_t Modulus::Inverse(std::uint64_t x) const {
  // Extended Euclid on (x, p).
  SignedWide oldR = x % p_;
  SignedWide r = p_;
  SignedWide oldS = 1;
  SignedWide s = 0;
  while (r != 0) {
    const SignedWide q = oldR / r;
    const SignedWide nextR = oldR - q * r;
    oldR = r;
    r = nextR;
    const SignedWide nextS = oldS - q * s;
    oldS = s;
    s = nextS;
  }
  // A common divisor other than 1 means no inverse; a multiple of p_ ends here.
  if (oldR != 1) return 0;
  SignedWide inverse = oldS % static_cast<SignedWide>(p_);
  if (inverse < 0) inverse += p_;
  return static_cast<std::uint64_t>(inverse);
}

std::uint64_t Modulus::FromSigned(std::int64_t x) const {
  const auto p = static_cast<std::int64_t>(p_);
  std::int64_t r = x % p;
  // The remainder takes the sign of x: -3 modulo 7 gives -3, then 4.
  if (r < 0) r += p;
  return static_cast<std::uint64_t>(r);
}

// Gauss-Jordan elimination on a row-major matrix, returning the determinant. Rows are not
// exchanged, so a zero pivot returns 0 and leaves the matrix partly reduced.
std::uint64_t InvertInPlace(std::vector<std::uint64_t>& a, std::size_t size,
                            const Modulus& modulus) {
  std::uint64_t determinant = 1;
  std::vector<std::uint64_t> quotient(size);
  for (std::size_t k = 0; k < size; ++k) {
    std::uint64_t* pivotRow = a.data() + k * size;
    const std::uint64_t pivot = pivotRow[k];
    const std::uint64_t inverse = pivot == 0 ? 0 : modulus.Inverse(pivot);
    if (inverse == 0) return 0;
    determinant = modulus.Mul(determinant, pivot);
    // Row k becomes row k / pivot, with the inverse's column k in place of
    // the identity's.
    pivotRow[k] = 1;
    const std::uint64_t inverseQuotient = modulus.Quotient(inverse);
    for (std::size_t j = 0; j < size; ++j) {
      pivotRow[j] = modulus.MulBy(inverse, inverseQuotient, pivotRow[j]);
    }
    // Computed once per pivot row and reused for every other row, which saves a wide division per
    // entry.
    for (std::size_t j = 0; j < size; ++j) quotient[j] = modulus.Quotient(pivotRow[j]);
    for (std::size_t i = 0; i < size; ++i) {
      if (i == k) continue;
      std::uint64_t* row = a.data() + i * size;
      const std::uint64_t factor = row[k];
      if (factor == 0) continue;
      // Cleared after factor is saved, so that the loop below leaves the inverse's entry in column
      // k.
      row[k] = 0;
      for (std::size_t j = 0; j < size; ++j) {
        row[j] = modulus.Sub(row[j], modulus.MulBy(pivotRow[j], quotient[j], factor));
      }
    }
  }
  return determinant;
}

// Primes are found in ascending order on demand and kept: At(2) on an empty source finds three.
std::uint64_t PrimeSource::At(std::size_t i) {
  if (primes_.empty()) primes_.reserve(64);
  mpz_t candidate;
  mpz_init(candidate);
  if (primes_.empty()) {
    mpz_set_ui(candidate, 1);
    mpz_mul_2exp(candidate, candidate, 61);
  } else {
    mpz_set_ui(candidate, primes_.back());
  }
  while (primes_.size() <= i) {
    mpz_nextprime(candidate, candidate);
    if (mpz_sizeinbase(candidate, 2) > 62) {
      // The GMP integer has no destructor, so it is released before the throw.
      mpz_clear(candidate);
      throw std::length_error("out of primes below 2^62");
    }
    primes_.push_back(mpz_get_ui(candidate));
  }
  mpz_clear(candidate);
  return primes_[i];
}

}  // namespace vek::network
