#pragma once
// vek network INPUT: the minimum spanning network of any number of
// sequences, the exact number of minimal trees, each link's support, the
// trees in the programs' order, as text, JSON, a table, Newick or a picture.

#include "cli/command.h"

namespace vek::cli {

/// Adds the network subcommand to `vek`.
Command AddNetworkCommand(CLI::App& vek);

}  // namespace vek::cli
