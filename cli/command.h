#pragma once
// A subcommand of vek: its options live on a CLI11 subcommand, its work in
// a function run once the command line has been parsed.

#include <functional>
#include <ostream>

namespace CLI {
class App;
}  // namespace CLI

namespace vek::cli {

/// Exit statuses of vek.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitUsage = 2;

/// The standard streams a command writes to.
struct Streams {
  std::ostream& out;
  std::ostream& err;
};

struct Command {
  CLI::App* app = nullptr;  ///< the subcommand, owned by the main App
  /// Runs the command after parsing; returns the exit status.
  std::function<int(Streams&)> run;
};

}  // namespace vek::cli
