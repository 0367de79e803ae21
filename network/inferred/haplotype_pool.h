#pragma once
// A growing set of haplotypes over the variable columns of an alignment, as
// symbol codes and as bit planes, so that the distance between any two is
// counted a word at a time by the difference kernels; new sequences (median
// vectors, intermediates) are added with the symbols already seen.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "network/distances/difference_kernels.h"

namespace vek::network {

class HaplotypePool {
 public:
  /// The distinct rows of `rows` (columns 1 .. the shortest row's length,
  /// without regard to case; in every row but the first, '-' and 'N' read as
  /// the reference's base). rowHaplotype()[r] gives row r's haplotype.
  explicit HaplotypePool(std::span<const std::string> rows,
                         KernelChoice kernel = KernelChoice::kBest);

  std::size_t size() const { return count_; }
  /// Columns compared, and the variable ones among them.
  std::size_t columns() const { return base_.size(); }
  std::size_t sites() const { return sites_.size(); }
  const std::vector<std::uint32_t>& rowHaplotype() const { return rowHaplotype_; }

  /// Haplotype k's symbol codes, one per variable column.
  std::span<const std::uint8_t> Codes(std::size_t k) const {
    return {codes_.data() + k * sites_.size(), sites_.size()};
  }
  std::uint32_t Distance(std::size_t a, std::size_t b) const {
    return kernel_(Bits(a), Bits(b), blocks_, UINT32_MAX);
  }
  /// Exact up to `bound`; above it, some value above `bound`.
  std::uint32_t DistanceUpTo(std::size_t a, std::size_t b, std::uint32_t bound) const {
    return kernel_(Bits(a), Bits(b), blocks_, bound);
  }

  /// The variable columns where haplotypes a, b and c hold three different
  /// symbols (counted on the bit planes, a word at a time).
  std::uint32_t ThreeWayDifferences(std::size_t a, std::size_t b, std::size_t c) const;

  /// The haplotype with these codes, or size() when there is none.
  std::size_t Find(std::span<const std::uint8_t> codes) const;
  /// Adds a haplotype (codes of symbols already seen) and returns its index;
  /// an existing one returns its index unchanged.
  std::size_t Add(std::span<const std::uint8_t> codes);

  /// Haplotype k over every compared column.
  std::string Sequence(std::size_t k) const;

 private:
  const std::uint64_t* Bits(std::size_t k) const { return bits_.data() + k * stride_; }

  std::string base_;                // the first row, as read, every column
  std::vector<std::size_t> sites_;  // the variable columns
  std::vector<char> symbols_;       // code -> character
  std::vector<std::uint32_t> rowHaplotype_;
  std::size_t count_ = 0;
  int planes_ = 1;
  std::size_t blocks_ = 0;
  std::size_t stride_ = 0;
  DifferenceKernel kernel_ = nullptr;
  std::vector<std::uint8_t> codes_;
  std::vector<std::uint64_t> bits_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace vek::network
