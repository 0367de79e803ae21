/*
 * Checks modular arithmetic and in-place matrix inversion against arbitrary-precision integers,
 * which cannot overflow. Seeds are fixed, so a failure repeats. The inversion is judged twice: its
 * determinant against an exact one reduced modulo p, and its result by multiplying it with a saved
 * copy of the input.
 */
#include "network/spanning/modular_inverse.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>

namespace vek::network {
namespace {

/// The determinant over the integers by Bareiss' fraction-free elimination
/// (the matrices here need no row exchange).
mpz_class Determinant(std::vector<std::int64_t> entries, std::size_t size) {
  std::vector<mpz_class> a(entries.begin(), entries.end());
  mpz_class previous = 1;
  for (std::size_t k = 0; k + 1 < size; ++k) {
    for (std::size_t i = k + 1; i < size; ++i) {
      for (std::size_t j = k + 1; j < size; ++j) {
        // The division leaves no remainder, since Bareiss' scheme keeps every entry a minor of the
        // input: for the rows 2 3 and 4 5 the step gives (2 * 5 - 4 * 3) / 1 = -2, the
        // determinant.
        a[i * size + j] =
            (a[k * size + k] * a[i * size + j] - a[i * size + k] * a[k * size + j]) / previous;
      }
    }
    previous = a[k * size + k];
  }
  // For size 1 the loop above does not run and the single entry is the determinant.
  return a[size * size - 1];
}

TEST(ModulusTest, ArithmeticAgreesWithWideIntegers) {
  PrimeSource primes;
  const std::uint64_t p = primes.At(0);
  EXPECT_GT(p, std::uint64_t{1} << 61);
  EXPECT_LT(p, std::uint64_t{1} << 62);
  EXPECT_LT(primes.At(0), primes.At(1));
  const Modulus m(p);
  std::mt19937_64 random(3);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t x = random() % p;
    const std::uint64_t y = random() % p;
    const mpz_class expected =
        mpz_class(std::to_string(x)) * mpz_class(std::to_string(y)) % mpz_class(std::to_string(p));
    EXPECT_EQ(mpz_class(std::to_string(m.Mul(x, y))), expected);
    EXPECT_EQ(m.MulBy(x, m.Quotient(x), y), m.Mul(x, y));
    if (x != 0) {
      EXPECT_EQ(m.Mul(m.Inverse(x), x), 1U);
    }
  }
  EXPECT_EQ(m.FromSigned(-1), p - 1);
  EXPECT_EQ(Modulus(15).Inverse(5), 0U);  // no inverse: shares a factor
}

TEST(InvertInPlaceTest, InverseTimesMatrixIsIdentityAndDeterminantExact) {
  PrimeSource primes;
  const Modulus m(primes.At(2));
  std::mt19937_64 random(9);
  for (const std::size_t size : {1U, 2U, 5U, 17U, 40U}) {
    // Diagonally dominant: no pivot vanishes over the integers.
    std::vector<std::int64_t> entries(size * size);
    for (std::size_t i = 0; i < size; ++i) {
      for (std::size_t j = 0; j < size; ++j) {
        // At most 39 entries of size up to 10 stand beside the 1000, so a row's other entries sum
        // to at most 390.
        entries[i * size + j] = i == j ? 1000 : static_cast<std::int64_t>(random() % 21) - 10;
      }
    }
    std::vector<std::uint64_t> a(size * size);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = m.FromSigned(entries[i]);
    // The inversion overwrites `a`, and the product below needs the input.
    const std::vector<std::uint64_t> original = a;
    const std::uint64_t det = InvertInPlace(a, size, m);
    const mpz_class exact = Determinant(entries, size);
    // GMP's remainder takes the sign of the dividend, so p is added before the second reduction:
    // -3 modulo 7 gives -3, then 4.
    EXPECT_EQ(mpz_class(std::to_string(det)), ((exact % mpz_class(std::to_string(m.value()))) +
                                               mpz_class(std::to_string(m.value()))) %
                                                  mpz_class(std::to_string(m.value())));
    for (std::size_t i = 0; i < size; ++i) {
      for (std::size_t j = 0; j < size; ++j) {
        std::uint64_t sum = 0;
        for (std::size_t k = 0; k < size; ++k)
          sum = m.Add(sum, m.Mul(original[i * size + k], a[k * size + j]));
        ASSERT_EQ(sum, i == j ? 1U : 0U) << size << ": " << i << "," << j;
      }
    }
  }
}

TEST(InvertInPlaceTest, VanishingPivotGivesZero) {
  const Modulus m(PrimeSource().At(0));
  std::vector<std::uint64_t> a = {0, 1, 1, 0};  // invertible, but needs a row exchange
  EXPECT_EQ(InvertInPlace(a, 2, m), 0U);
}

}  // namespace
}  // namespace vek::network
