#include "run/run_driver.h"

#include <unistd.h>

#include <memory>
#include <new>

#include "base/console.h"
#include "base/console_device.h"
#include "base/fatal_error.h"
#include "base/memory_limit.h"
#include "base/results_file.h"
#include "run/dialogue.h"
#include "run/run_tables.h"
#include "run/time_stamp.h"
#include "search/distance_matrix.h"
#include "search/tree_search.h"
#include "sequences/distribution.h"
#include "sequences/reader.h"
#include "tree_drawing/drawing.h"
#include "tree_drawing/orientation.h"

namespace vek {

namespace {

void WriteStamp(Console& console, Clock& clock, std::string_view label) {
  console.Write(label);
  WriteTimeStamp(console, clock);
}

void WriteResultsTitle(ResultsFile& results) {
  results.WriteLine("VEK results:");
  results.WriteLine("-----------");
  results.WriteLine();
}

void WriteDistributionHeading(ResultsFile& results) {
  results.WriteLine("Distribution based on the simple sum of mutations per base:");
  results.WriteLine();
}

void WriteTreesTitle(ResultsFile& results) {
  results.WriteLine();
  results.WriteLine("    Equivalent parcimonious trees:");
  results.WriteLine();
}

/// The phases after the dialogue. Returns the exit code of an end the
/// program takes itself; failures propagate as exceptions.
int RunPhases(const BuildProfile& profile, const RunEnvironment& environment, Console& console,
              const FileNames& names) {
  if (profile.writesBanner) {
    console.WriteLine();
    console.WriteLine(profile.banner);
  }
  WriteStamp(console, environment.clock, "Started at: ");

  auto tables = std::make_unique<RunTables>();
  ResultsFile results(environment.directoryFd, names.resultsFileName);
  tables->trees.MarkEmpty();
  tables->trees.SetMemoryLimit(environment.treeMemoryLimit > 0 ? environment.treeMemoryLimit
                                                               : ProcessMemoryLimit());

  ClearSequenceTable(tables->sequences);
  if (ReadSequences(profile, SequenceFileName{environment.directoryFd, names.inputFileName},
                    tables->sequences, tables->figures,
                    ReaderOutput{results, console}) == ReadOutcome::kStopped) {
    results.Close();
    return 0;
  }

  ResetCounts(tables->counts);
  CountSimpleSum(tables->sequences, tables->figures, tables->counts);
  WriteResultsTitle(results);
  WriteDistributionHeading(results);
  WriteDistribution(tables->counts, tables->figures, results);
  ResetCounts(tables->counts);

  const DistanceOutcome distances =
      ComputeDistances(tables->sequences, tables->figures, tables->distances);
  if (distances.zeroPair) {
    WriteZeroDistance(*distances.zeroPair, results);
    results.Close();
    WriteStamp(console, environment.clock, "Aborted at: ");
    return 0;
  }
  WriteDistanceArray(tables->distances, tables->figures, results);
  tables->minimalSum = distances.bound;

  FindMinimalTrees(tables->distances, tables->figures.seqCount, tables->minimalSum, tables->trees,
                   results);
  // Every header names the number of trees, which the list knows; each tree
  // is oriented as it is drawn, so that a long list's first drawing follows
  // the search at once.
  tables->treeCount = tables->trees.size();

  WriteTreesTitle(results);
  DrawTrees(profile, tables->trees, tables->treeCount, tables->sequences, tables->figures,
            DrawingTables{tables->visited, tables->orientedEdges, tables->levels, tables->grid,
                          tables->counts},
            DrawingOutput{results, environment.directoryFd, environment.stop});
  tables->trees.ClearTrees();
  results.Close();

  WriteStamp(console, environment.clock, "Ended at:   ");
  return 0;
}

/// Writes the report of a fatal error and gives its number as the exit code.
/// The report is the last thing the run does; if even it fails, the exit
/// code still tells.
int Report(const FatalError& error, ConsoleDevice& errors) {
  static_cast<void>(errors.Write(error.Report() + "\n"));
  return error.number();
}

}  // namespace

int RunProgram(const BuildProfile& profile, const RunEnvironment& environment) {
  Console console(environment.console, environment.stop);
  try {
    FileNames names =
        SettleFileNames(profile, environment.arguments, console, environment.directoryFd);
    if (!names.proceed) {
      WriteStamp(console, environment.clock, "Aborted at: ");
      return 0;
    }
    return RunPhases(profile, environment, console, names);
  } catch (const FatalError& error) {
    return Report(error, environment.errors);
  } catch (const std::bad_alloc&) {
    return Report(FatalError(kMemoryExhausted, "memory exhausted"), environment.errors);
  } catch (const BreakRequested&) {
    return kBreakExitCode;
  } catch (const TerminationRequested&) {
    return kTerminatedExitCode;
  }
}

namespace {

// Set by the signal handlers, read where the run may stop. A signal handler
// can reach nothing else, so these two flags are process-wide.
volatile std::sig_atomic_t breakRequested = 0;
volatile std::sig_atomic_t terminationRequested = 0;

extern "C" void OnBreak(int /*signal*/) { breakRequested = 1; }
extern "C" void OnTermination(int /*signal*/) { terminationRequested = 1; }

void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a request interrupts a waiting read
  action.sa_handler = OnBreak;
  ::sigaction(SIGINT, &action, nullptr);
  // The console closing (a terminal hanging up) is a break like Ctrl+C: the
  // run ends at its next console operation with its results file whole.
  ::sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = OnTermination;
  ::sigaction(SIGTERM, &action, nullptr);
  // A console or results pipe that closes, or a results file that reaches
  // the file-size limit, is a failed write, reported as such, rather than a
  // silent death. The previous dispositions are not kept.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

}  // namespace

int RunMain(const BuildProfile& profile, int argc, char** argv) {
  InstallSignalHandlers();
  const StopRequest stop{&breakRequested, &terminationRequested};
  FdConsoleDevice console(STDIN_FILENO, STDOUT_FILENO, stop);
  FdConsoleDevice errors(-1, STDERR_FILENO, {});
  SystemClock clock;
  RunEnvironment environment{
      .arguments = std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
      .console = console,
      .errors = errors,
      .clock = clock,
      .directoryFd = AT_FDCWD,
      .stop = stop,
  };
  return RunProgram(profile, environment);
}

}  // namespace vek
