#pragma once
// Draws every listed tree as text through a temporary file and the drawing
// grid, each followed by its own distribution of mutations.

#include "profiles/build_profile.h"

namespace vek {

class ResultsFile;
struct RunTables;

/// Writes, for each oriented tree in list order, its header, its drawing and
/// its distribution. The temporary drawing file is made in `directoryFd`.
void DrawTrees(const BuildProfile& profile, RunTables& tables, ResultsFile& results,
               int directoryFd);

}  // namespace vek
