#include "report/orientation.h"

namespace vek {

void OrientTrees(int, TreeList&, VisitedFlags&, EdgeSet&, std::int64_t&) {}

}  // namespace vek
