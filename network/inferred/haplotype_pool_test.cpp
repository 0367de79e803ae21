// The pool's three-way count on the bit planes against a count column by
// column, over one to three planes and rows longer than a block.

#include "network/inferred/haplotype_pool.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vek::network {
namespace {

TEST(HaplotypePoolTest, ThreeWayDifferencesMatchAColumnByColumnCount) {
  std::mt19937_64 random(3);
  struct Case {
    const char* alphabet;  // 2, 4 and 6 symbols: one, two and three planes
    std::size_t length;    // within one word, and past one block of words
  };
  for (const Case c : {Case{"AC", 40}, Case{"ACGT", 63}, Case{"ACGT", 700}, Case{"ACGT-N", 300}}) {
    const std::string alphabet = c.alphabet;
    std::vector<std::string> rows(6, std::string(c.length, 'A'));
    for (std::size_t r = 1; r < rows.size(); ++r) {
      for (char& ch : rows[r]) ch = alphabet[random() % alphabet.size()];
    }
    // Outside the first row '-' and 'N' read as the first row's base.
    std::vector<std::string> shown = rows;
    for (std::size_t r = 1; r < shown.size(); ++r) {
      for (std::size_t s = 0; s < c.length; ++s) {
        if (shown[r][s] == '-' || shown[r][s] == 'N') shown[r][s] = shown[0][s];
      }
    }
    const HaplotypePool pool(rows);
    ASSERT_EQ(pool.size(), rows.size());
    for (std::size_t a = 0; a < rows.size(); ++a) {
      for (std::size_t b = 0; b < rows.size(); ++b) {
        for (std::size_t k = 0; k < rows.size(); ++k) {
          std::uint32_t want = 0;
          for (std::size_t s = 0; s < c.length; ++s) {
            const char x = shown[a][s];
            const char y = shown[b][s];
            const char z = shown[k][s];
            want += (x != y && y != z && x != z) ? 1U : 0U;
          }
          EXPECT_EQ(pool.ThreeWayDifferences(a, b, k), want)
              << c.alphabet << " " << c.length << ": " << a << b << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vek::network
