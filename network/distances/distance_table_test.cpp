/*
 * Checks the limits of the table's size rule, with cases on both sides of each one.
 */
#include "network/distances/distance_table.h"

#include <gtest/gtest.h>

namespace vek::network {
namespace {

TEST(TableFitsTest, SixteenBitsAQuarterOfMemoryAndAtMostAGigabyte) {
  struct Case {
    const char* name;
    std::size_t count;
    std::int64_t bound;
    std::uint32_t largest;
    bool fits;
  };
  constexpr std::int64_t kMiB = std::int64_t{1} << 20;
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  // 8192 sequences need 128 MiB, exactly a quarter of 512 MiB, and are refused because that
  // comparison is strict. 23170 need 1,073,697,800 bytes, just under 2^30 = 1,073,741,824; 23171
  // need 1,073,790,482.
  const Case cases[] = {
      {"small", 1000, kGiB, 100, true},
      {"distances above 16 bits", 1000, kGiB, 70000, false},
      {"a quarter of the bound", 8192, 512 * kMiB, 100, false},
      {"just under a quarter", 8191, 512 * kMiB, 100, true},
      {"bound unknown, small", 20000, 0, 100, true},
      {"bound unknown, above a gigabyte", 23171, 0, 100, false},
      {"ample memory, above a gigabyte", 100000, 64 * kGiB, 100, false},
      {"ample memory, at most a gigabyte", 23170, 64 * kGiB, 100, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TableFits(c.count, c.largest, c.bound), c.fits) << c.name;
  }
}

}  // namespace
}  // namespace vek::network
