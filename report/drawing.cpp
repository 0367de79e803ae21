#include "report/drawing.h"

namespace vek {

void DrawTrees(const BuildProfile&, RunTables&, ResultsFile&, int) {}

}  // namespace vek
