#pragma once
// Draws every listed tree as text through a temporary file and the drawing
// grid, each followed by its own distribution of mutations.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/build_profile.h"
#include "base/stop_request.h"
#include "search/tree_list.h"
#include "tree_drawing/drawing_grid.h"
#include "tree_drawing/orientation.h"

namespace vek {

class MutationCounts;
class ResultsFile;
class SequenceTable;
struct RunFigures;

/// The tables the drawing works in, tree after tree: it orients the tree
/// through the flags and the oriented edges, sets the levels, fills the grid
/// and refills the counts; after the last tree they hold that tree's values.
struct DrawingTables {
  VisitedFlags& visited;
  EdgeSet& orientedEdges;
  NodeLevel& levels;
  DrawingGrid& grid;
  MutationCounts& counts;
};

/// Where the drawings go: the results file, the directory of the temporary
/// drawing file, and the request that may end the run before a tree.
struct DrawingOutput {
  ResultsFile& results;
  int directoryFd;
  StopRequest stop;
};

/// Writes, for each tree of `trees` in list order, its header ("of
/// `treeCount`"), its drawing and its distribution over the sequences of
/// `table`. Each tree is oriented (OrientTree) just before it is drawn, so
/// that the first drawing follows the search at once. A termination request
/// ends the run before the next tree, with no temporary file left.
void DrawTrees(const BuildProfile& profile, TreeList& trees, std::int64_t treeCount,
               const SequenceTable& table, const RunFigures& figures, const DrawingTables& work,
               const DrawingOutput& output);

/// The part of the grid that one drawing uses.
struct DrawingExtent {
  int lastRow = 0;
  int widestColumn = 0;
};

/// The text of the temporary drawing file for one oriented tree of
/// `seqCount` sequences: one line per leaf, a branch three lines below the
/// line before it, indented to just right of its parent's number; no line
/// end after the last number. Sets `levels` for the tree.
std::string DrawingFileText(const EdgeSet& edges, int seqCount, NodeLevel& levels);

/// Blanks the profile's corner of `grid`, then reads `text` into it line by
/// line as the file is read back: empty lines are blank rows, and nothing
/// beyond gridRows x gridCols is taken.
DrawingExtent ReadDrawing(std::string_view text, const BuildProfile& profile, DrawingGrid& grid);

/// Adds the vertical bars that join every branch line to its parent.
void DrawConnectorBars(DrawingGrid& grid, DrawingExtent extent);

/// Draws one oriented tree into `grid` through a temporary drawing file
/// created in `directoryFd` and deleted again: text, read-back and bars.
DrawingExtent DrawTree(const BuildProfile& profile, const EdgeSet& edges, int seqCount,
                       NodeLevel& levels, DrawingGrid& grid, int directoryFd);

/// Row `row` of a drawing: cells 1 .. widestColumn, a view into `grid`
/// valid until the grid is next filled.
std::string_view DrawingRow(DrawingGrid& grid, int row, DrawingExtent extent);

/// "    * Tree #", `number` and `treeCount` right-aligned in four characters
/// (longer numbers whole), ".".
std::string TreeHeader(std::int64_t number, std::int64_t treeCount);

}  // namespace vek
