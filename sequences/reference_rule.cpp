#include "sequences/reference_rule.h"

#include <algorithm>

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
  const std::string& own = rows[row];
  for (std::size_t c = 0; c < columns; ++c) out[c] = UnderReferenceRule(own[c], rows[0][c], row);
  return out;
}

std::size_t CellsFilledByReference(std::span<const std::string> rows) {
  const std::size_t columns = ComparedColumns(rows);
  std::size_t filled = 0;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const char upper = UpperCase(rows[r][c]);
      filled += upper == '-' || upper == 'N' ? 1 : 0;
    }
  }
  return filled;
}

}  // namespace vek
