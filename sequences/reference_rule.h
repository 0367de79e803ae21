#pragma once
// The programs' distance rule as vek applies it: in every row but the first
// (the reference), a '-' or an 'N' stands for the reference's character at
// that column; every other character is compared as it is, without regard
// to case.

#include <cstddef>
#include <span>
#include <string>

namespace vek {

/// `c` in upper case when it is a lower-case ASCII letter; otherwise `c`.
constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The character compared for `own` in row `row` (0-based) at a column where
/// the reference holds `reference`.
constexpr char UnderReferenceRule(char own, char reference, std::size_t row) {
  const char upper = UpperCase(own);
  return row > 0 && (upper == '-' || upper == 'N') ? UpperCase(reference) : upper;
}

/// Columns compared: 1 .. the length of the shortest row (0 for no rows).
std::size_t ComparedColumns(std::span<const std::string> rows);

/// Row `row` of `rows` as the rule compares it, over ComparedColumns(rows).
std::string RowUnderReferenceRule(std::span<const std::string> rows, std::size_t row);
/// The same over the first `columns` columns (at most ComparedColumns(rows)),
/// for a caller that goes through every row and counts them once.
std::string RowUnderReferenceRule(std::span<const std::string> rows, std::size_t row,
                                  std::size_t columns);

/// The cells of rows 2 and up, over ComparedColumns(rows), where a '-' or an
/// 'N' stands for the reference's character.
std::size_t CellsFilledByReference(std::span<const std::string> rows);

}  // namespace vek
