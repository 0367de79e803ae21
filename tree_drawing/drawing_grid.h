#pragma once
// The character grid that holds the drawing of one tree, and the level of
// each sequence in the tree being drawn.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/build_profile.h"
#include "base/fatal_error.h"

namespace vek {

/// kGridRowsLimit x kGridColsLimit cells, one-based; a run uses its
/// profile's gridRows x gridCols corner.
class DrawingGrid {
 public:
  char& At(int row, int column) {
    CheckIndex(row, 1, kGridRowsLimit, "DrawingGrid rows");
    CheckIndex(column, 1, kGridColsLimit, "DrawingGrid columns");
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }

  /// Sets rows 1 .. rows, columns 1 .. columns to blanks.
  void FillBlank(int rows, int columns) {
    CheckIndex(rows, 0, kGridRowsLimit, "DrawingGrid rows");
    CheckIndex(columns, 0, kGridColsLimit, "DrawingGrid columns");
    for (int r = 0; r < rows; ++r) {
      std::fill_n(cells_[static_cast<std::size_t>(r)].begin(), columns, ' ');
    }
  }

  /// Cells 1 .. cells.size() of `row` set to `cells`.
  void SetCells(int row, std::string_view cells) {
    CheckIndex(row, 1, kGridRowsLimit, "DrawingGrid rows");
    CheckIndex(static_cast<int>(cells.size()), 0, kGridColsLimit, "DrawingGrid columns");
    std::copy(cells.begin(), cells.end(), cells_[static_cast<std::size_t>(row - 1)].begin());
  }

  /// Columns 1 .. columns of `row` as text.
  std::string_view RowText(int row, int columns) {
    CheckIndex(row, 1, kGridRowsLimit, "DrawingGrid rows");
    CheckIndex(columns, 0, kGridColsLimit, "DrawingGrid columns");
    return {cells_[static_cast<std::size_t>(row - 1)].data(), static_cast<std::size_t>(columns)};
  }

 private:
  std::array<std::array<char, kGridColsLimit>, kGridRowsLimit> cells_{};
};

/// Level of each sequence in the tree in hand: 1 for sequence 1, parent + 1
/// for every child.
class NodeLevel {
 public:
  std::int16_t& At(int sequence) {
    CheckIndex(sequence, 1, kMaxSeqLimit, "NodeLevel");
    return levels_[static_cast<std::size_t>(sequence - 1)];
  }

 private:
  std::array<std::int16_t, kMaxSeqLimit> levels_{};
};

}  // namespace vek
