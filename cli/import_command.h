#pragma once
// vek import ALIGNMENT: the two programs' input from an alignment file.

#include "cli/command.h"

namespace vek::cli {

/// Adds the import subcommand to `vek`.
Command AddImportCommand(CLI::App& vek);

}  // namespace vek::cli
