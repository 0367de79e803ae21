/*
 * Reduces aligned rows to their distinct sequences over the columns that vary, keeping each once,
 * both as symbol codes and as bit planes for fast comparison. The constructor applies the
 * reference rule, picks the columns, numbers the symbols and fixes the layout before it passes
 * each row to Add, which gives a repeated row the index it already has. Codes handed to Find or
 * Add must follow that same order of sites and numbering of symbols.
 */
#include "network/inferred/haplotype_pool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include "sequences/reference_rule.h"

namespace vek::network {

namespace {

constexpr std::size_t kBitsPerWord = 64;

std::string KeyOf(std::span<const std::uint8_t> codes) {
  // The length is passed because code 0 is a zero byte, which would end a C string early.
  return {reinterpret_cast<const char*>(codes.data()), codes.size()};
}

}  // namespace

HaplotypePool::HaplotypePool(std::span<const std::string> rows, KernelChoice kernel) {
  if (rows.empty()) return;
  const std::size_t compared = ComparedColumns(rows);
  // Every row as it is compared.
  std::vector<std::string> shown(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) shown[r] = RowUnderReferenceRule(rows, r, compared);
  base_ = shown[0];
  std::array<int, 256> code{};
  code.fill(-1);
  for (std::size_t c = 0; c < compared; ++c) {
    bool varies = false;
    for (const std::string& row : shown) {
      if (row[c] != base_[c]) varies = true;
    }
    if (!varies) continue;
    sites_.push_back(c);
    for (const std::string& row : shown) {
      // Symbols are numbered as they first appear in a varying column: A, G, A gives A code 0 and
      // G code 1. k refers into the table, so assigning it records the code.
      auto& k = code[static_cast<unsigned char>(row[c])];
      if (k < 0) {
        k = static_cast<int>(symbols_.size());
        symbols_.push_back(row[c]);
      }
    }
  }
  if (symbols_.size() > (std::size_t{1} << kMaxPlanes)) {
    throw std::length_error("more symbols than the difference kernels hold");
  }
  // The bits the largest code needs: 5 symbols have codes up to 4, which takes 3 planes. The inner
  // max keeps an empty symbol list from wrapping below 0; the outer one keeps at least one plane.
  planes_ = std::max(1, static_cast<int>(std::bit_width(
                            static_cast<unsigned>(std::max<std::size_t>(symbols_.size(), 1) - 1))));
  // Rounded up to whole words, then to whole blocks. The bits past the last site stay 0 in each
  // row and so never count as differences.
  const std::size_t words = (sites_.size() + kBitsPerWord - 1) / kBitsPerWord;
  blocks_ = (words + kLanes - 1) / kLanes;
  stride_ = blocks_ * kLanes * static_cast<std::size_t>(planes_);
  kernel_ = SelectDifferenceKernel(planes_, false, kernel);

  std::vector<std::uint8_t> codes(sites_.size());
  rowHaplotype_.reserve(rows.size());
  for (const std::string& row : shown) {
    for (std::size_t i = 0; i < sites_.size(); ++i) {
      codes[i] = static_cast<std::uint8_t>(code[static_cast<unsigned char>(row[sites_[i]])]);
    }
    rowHaplotype_.push_back(static_cast<std::uint32_t>(Add(codes)));
  }
}

std::uint32_t HaplotypePool::ThreeWayDifferences(std::size_t a, std::size_t b,
                                                 std::size_t c) const {
  const std::uint64_t* x = Bits(a);
  const std::uint64_t* y = Bits(b);
  const std::uint64_t* z = Bits(c);
  const std::size_t blockWords = kLanes * static_cast<std::size_t>(planes_);
  std::uint32_t count = 0;
  for (std::size_t block = 0; block < blocks_; ++block) {
    const std::size_t first = block * blockWords;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      std::uint64_t xy = 0;
      std::uint64_t yz = 0;
      std::uint64_t xz = 0;
      for (int plane = 0; plane < planes_; ++plane) {
        const std::size_t w = first + static_cast<std::size_t>(plane) * kLanes + lane;
        xy |= x[w] ^ y[w];
        yz |= y[w] ^ z[w];
        xz |= x[w] ^ z[w];
      }
      // A bit is set in xy when the codes differ in at least one plane. The AND keeps sites where
      // all three pairs differ: A, C, G counts, A, A, G does not.
      count += static_cast<std::uint32_t>(std::popcount(xy & yz & xz));
    }
  }
  return count;
}

std::size_t HaplotypePool::Find(std::span<const std::uint8_t> codes) const {
  const auto found = index_.find(KeyOf(codes));
  // count_, one past the last index, means not found.
  return found == index_.end() ? count_ : found->second;
}

std::size_t HaplotypePool::Add(std::span<const std::uint8_t> codes) {
  const auto [at, added] = index_.try_emplace(KeyOf(codes), count_);
  if (!added) return at->second;
  codes_.insert(codes_.end(), codes.begin(), codes.end());
  bits_.resize(bits_.size() + stride_, 0);
  // Taken after the resize, which may move the storage and leave older pointers into bits_
  // dangling.
  std::uint64_t* row = bits_.data() + count_ * stride_;
  const std::size_t blockWords = kLanes * static_cast<std::size_t>(planes_);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::size_t word = i / kBitsPerWord;
    const std::uint64_t bit = std::uint64_t{1} << (i % kBitsPerWord);
    // Points at the word of plane 0; the same word of each further plane lies kLanes later. Site
    // 70 is bit 6 of word 1, and a code of 5 sets it in planes 0 and 2.
    std::uint64_t* block = row + (word / kLanes) * blockWords + word % kLanes;
    for (int plane = 0; plane < planes_; ++plane) {
      if (((codes[i] >> plane) & 1U) != 0) block[static_cast<std::size_t>(plane) * kLanes] |= bit;
    }
  }
  return count_++;
}

std::string HaplotypePool::Sequence(std::size_t k) const {
  // Columns that do not vary are the same in each row, so the first row supplies them and only the
  // sites are overwritten.
  std::string sequence = base_;
  const auto codes = Codes(k);
  for (std::size_t i = 0; i < sites_.size(); ++i) sequence[sites_[i]] = symbols_[codes[i]];
  return sequence;
}

}  // namespace vek::network
