#pragma once
// Every table of one run, created once by RunProgram and handed to the phases.

#include <cstdint>

#include "search/distance_matrix.h"
#include "search/tree_list.h"
#include "sequences/mutation_counts.h"
#include "sequences/sequence_table.h"
#include "tree_drawing/drawing_grid.h"
#include "tree_drawing/orientation.h"

namespace vek {

struct RunTables {
  SequenceTable sequences;
  RunFigures figures;
  MutationCounts counts;
  DistanceMatrix distances;
  std::int16_t minimalSum = 0;  ///< bound after the distances, the minimum after the search
  TreeList trees;
  std::int64_t treeCount = 0;  ///< trees listed, counted by the orientation
  VisitedFlags visited;
  EdgeSet orientedEdges;
  NodeLevel levels;
  DrawingGrid grid;
};

}  // namespace vek
