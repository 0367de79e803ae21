#include "tree_drawing/drawing.h"

#include <algorithm>

#include "base/fatal_error.h"
#include "base/results_file.h"
#include "base/text.h"
#include "sequences/distribution.h"
#include "tree_drawing/drawing_file.h"
#include "tree_drawing/tree_distribution.h"

namespace vek {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

/// At the end of a line: a line end or the end of the text.
bool AtLineEnd(std::string_view text, std::size_t at) {
  return at >= text.size() || text[at] == '\r' || text[at] == '\n';
}

/// Passes over one line end (CR LF, or a lone CR or LF).
std::size_t PassLineEnd(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '\r') ++at;
  if (at < text.size() && text[at] == '\n') ++at;
  return at;
}

}  // namespace

std::string DrawingFileText(const EdgeSet& edges, int seqCount, NodeLevel& levels) {
  CheckIndex(seqCount, 2, kMaxSeqLimit, "seqCount");
  for (int s = 1; s <= seqCount; ++s) levels.At(s) = 0;
  levels.At(edges[1].first) = 1;

  std::string text;
  const auto count = static_cast<std::size_t>(seqCount);
  text.reserve(3 * count * (5 * count));
  for (int e = 1; e <= seqCount - 1; ++e) {
    const int parent = edges[e].first;
    const int child = edges[e].second;
    if (e == 1) {
      AppendRightAligned(text, parent, 2);
    } else if (parent != edges[e - 1].second) {
      // A branch: end the line, two empty lines, and indent so that the
      // "---" starts just right of the parent's units digit.
      const int level = levels.At(parent);
      CheckIndex(level, 1, seqCount, "NodeLevel level");
      text += kLineEnd;
      text += kLineEnd;
      text += kLineEnd;
      text.append(static_cast<std::size_t>(5 * level - 3), ' ');
    }
    text += "---";
    AppendRightAligned(text, child, 2);
    levels.At(child) = static_cast<std::int16_t>(levels.At(parent) + 1);
  }
  return text;
}

DrawingExtent ReadDrawing(std::string_view text, const BuildProfile& profile, DrawingGrid& grid) {
  grid.FillBlank(profile.gridRows, profile.gridCols);
  DrawingExtent extent;
  std::size_t at = 0;
  for (int r = 1; at < text.size() && r <= profile.gridRows; ++r) {
    // The line's characters up to its end, or up to the grid's last column.
    std::size_t end = at;
    while (!AtLineEnd(text, end)) ++end;
    const auto columns = static_cast<int>(
        std::min(end - at, static_cast<std::size_t>(std::max(profile.gridCols, 0))));
    if (columns > 0) {
      grid.SetCells(r, text.substr(at, static_cast<std::size_t>(columns)));
      extent.widestColumn = std::max(extent.widestColumn, columns);
    }
    at += static_cast<std::size_t>(columns);
    if (AtLineEnd(text, at)) at = PassLineEnd(text, at);
    extent.lastRow = r;
  }
  return extent;
}

void DrawConnectorBars(DrawingGrid& grid, DrawingExtent extent) {
  // A "---" stands in columns 5m + 3 .. 5m + 5, a line that holds text in
  // rows 3m + 1; a branch line's "---" follows a blank, not a number.
  for (int c = 3; c <= extent.widestColumn; c += 5) {
    for (int r = 4; r <= extent.lastRow; r += 3) {
      if (grid.At(r, c) != '-' || grid.At(r, c - 1) != ' ') continue;
      for (int q = r - 1; q >= 2 && grid.At(q, c - 1) == ' '; --q) grid.At(q, c - 1) = '|';
    }
  }
}

DrawingExtent DrawTree(const BuildProfile& profile, const EdgeSet& edges, int seqCount,
                       NodeLevel& levels, DrawingGrid& grid, int directoryFd) {
  const std::string text = DrawingFileText(edges, seqCount, levels);
  std::string readBack;
  {
    DrawingFile file(directoryFd);
    file.Write(text);
    readBack = file.ReadAll();
    file.Remove();
  }
  DrawingExtent extent = ReadDrawing(readBack, profile, grid);
  DrawConnectorBars(grid, extent);
  return extent;
}

std::string_view DrawingRow(DrawingGrid& grid, int row, DrawingExtent extent) {
  return grid.RowText(row, extent.widestColumn);
}

std::string TreeHeader(std::int64_t number, std::int64_t treeCount) {
  std::string header = "    * Tree #";
  AppendRightAligned(header, number, 4);
  header += " of";
  AppendRightAligned(header, treeCount, 4);
  header += '.';
  return header;
}

// The list is changed in place (each tree is oriented before it is drawn),
// which a const list would hide.
// cppcheck-suppress constParameter
void DrawTrees(const BuildProfile& profile, TreeList& trees, std::int64_t treeCount,
               const SequenceTable& table, const RunFigures& figures, const DrawingTables& work,
               const DrawingOutput& output) {
  const int seqCount = figures.seqCount;
  ResultsFile& results = output.results;
  std::int64_t number = 0;
  for (EdgeSet& edges : trees) {
    output.stop.CheckTermination();
    OrientTree(seqCount, edges, work.visited, work.orientedEdges);
    const DrawingExtent extent =
        DrawTree(profile, edges, seqCount, work.levels, work.grid, output.directoryFd);

    ++number;
    results.WriteLine(TreeHeader(number, treeCount));
    results.WriteLine();
    for (int r = 1; r <= extent.lastRow; ++r) results.WriteLine(DrawingRow(work.grid, r, extent));
    results.WriteLine();

    CountTreeMutations(edges, table, figures, work.counts);
    WriteDistribution(work.counts, figures, results);
    results.WriteLine();
    results.WriteLine();
  }
}

}  // namespace vek
