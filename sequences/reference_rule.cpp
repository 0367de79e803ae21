#include "sequences/reference_rule.h"

#include <algorithm>
#include <cstdint>

namespace vek {

std::size_t ComparedColumns(std::span<const std::string> rows) {
  std::size_t columns = rows.empty() ? 0 : rows[0].size();
  for (const auto& row : rows) columns = std::min(columns, row.size());
  return columns;
}

std::string RowUnderReferenceRule(std::span<const std::string> rows, std::size_t row) {
  return RowUnderReferenceRule(rows, row, ComparedColumns(rows));
}

std::string RowUnderReferenceRule(std::span<const std::string> rows, std::size_t row,
                                  std::size_t columns) {
  std::string out(columns, ' ');
  // Through pointers of their own, which a byte written cannot move: a loop
  // the compiler can run many bytes at a time.
  const char* const own = rows[row].data();
  const char* const reference = rows[0].data();
  char* const shown = out.data();
  for (std::size_t c = 0; c < columns; ++c)
    shown[c] = UnderReferenceRule(own[c], reference[c], row);
  return out;
}

std::size_t CellsFilledByReference(std::span<const std::string> rows) {
  const std::size_t columns = ComparedColumns(rows);
  std::size_t filled = 0;
  // Counted in blocks, each in 32 bits and as the sum of its two cases: a
  // loop the compiler runs many bytes at a time.
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const char* const own = rows[r].data();
    for (std::size_t from = 0; from < columns; from += kBlock) {
      const std::size_t to = std::min(columns, from + kBlock);
      std::uint32_t inBlock = 0;
      for (std::size_t c = from; c < to; ++c) {
        const char upper = UpperCase(own[c]);
        inBlock += (upper == '-' ? 1U : 0U) + (upper == 'N' ? 1U : 0U);
      }
      filled += inBlock;
    }
  }
  return filled;
}

}  // namespace vek
