#include "cli/vek_app.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <new>
#include <stdexcept>

#include "base/located_error.h"
#include "cli/command.h"
#include "cli/import_command.h"
#if VEK_HAS_NETWORK
#include "cli/haplotypes_command.h"
#include "cli/network_command.h"
#include "cli/stats_command.h"
#endif

namespace vek::cli {

namespace {

constexpr const char* kExitStatuses =
    "Exit status: 0 success, 1 bad input, 2 bad usage, 3 out of memory, 4 any other failure.";

/// Parses the command line and runs the subcommand it names.
int ParseAndRun(const std::vector<std::string>& arguments, Streams& streams, std::string& prefix) {
  CLI::App app{
      "vek: the companion of VEK6WIN and vek5. It prepares their input from the alignments "
      "of today's sequence tools.",
      "vek"};
  app.set_version_flag("--version", "vek " VEK_VERSION);
  app.require_subcommand(1);
  app.footer(std::string("Run `vek SUBCOMMAND --help` for a subcommand's options.\n") +
             kExitStatuses);
  app.failure_message([](const CLI::App* /*failed*/, const CLI::Error& error) {
    return "vek: " + std::string(error.what()) +
           "\nRun `vek --help` or `vek SUBCOMMAND --help` for the options.\n";
  });

  // One line per subcommand.
  std::vector<Command> commands;
  commands.push_back(AddImportCommand(app));
#if VEK_HAS_NETWORK
  commands.push_back(AddNetworkCommand(app));
  commands.push_back(AddStatsCommand(app));
  commands.push_back(AddHaplotypesCommand(app));
#endif

  std::vector<const char*> argv{"vek"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    int code = app.exit(error, streams.out, streams.err);
    return code == 0 ? kExitSuccess : kExitUsage;
  }
  for (Command& command : commands) {
    if (!command.app->parsed()) continue;
    prefix = "vek " + command.app->get_name() + ": ";
    command.run(streams);
    return kExitSuccess;
  }
  return kExitUsage;
}

/// The exit status of a fault of `fault`'s kind.
int StatusOf(Fault fault) {
  switch (fault) {
    case Fault::kInput:
      return kExitBadInput;
    case Fault::kUsage:
      return kExitUsage;
    case Fault::kMemory:
      return kExitOutOfMemory;
    case Fault::kFailure:
      break;
  }
  return kExitFailure;
}

}  // namespace

int RunVek(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           network::LinkExchange* exchange) {
  Streams streams{out, err, exchange};
  // What the messages begin with: the subcommand once it is known.
  std::string prefix = "vek: ";
  try {
    return ParseAndRun(arguments, streams, prefix);
  } catch (const Misuses& misuses) {
    for (const std::string& message : misuses.messages()) err << prefix << message << "\n";
    return StatusOf(misuses.fault());
  } catch (const LocatedError& error) {
    err << prefix << Described(error) << "\n";
    return StatusOf(error.fault());
  } catch (const std::bad_alloc&) {
    err << prefix << "out of memory\n";
    return kExitOutOfMemory;
  } catch (const std::length_error&) {
    // A container asked for more than can be had.
    err << prefix << "out of memory\n";
    return kExitOutOfMemory;
  } catch (const std::exception& error) {
    err << prefix << error.what() << "\n";
    return kExitFailure;
  } catch (...) {
    err << "vek: failed for a reason it cannot name\n";
    return kExitFailure;
  }
}

}  // namespace vek::cli
