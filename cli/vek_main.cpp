// vek: the companion program of VEK6WIN and vek5.

#include <iostream>
#include <string>
#include <vector>

#include "cli/vek_app.h"

#if VEK_HAS_MPI
#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "base/temporary_files.h"
#include "cluster/mpi_exchange.h"

namespace {

/// One process of an MPI job. Process 0 writes and tells; the others keep
/// quiet. A failure ends the whole job: process 0's at once; another's a
/// little later, so that where every process fails alike (a bad input) the
/// message is process 0's alone, and where it failed alone its own message
/// follows.
int RunInJob(int argc, char** argv) {
  vek::cluster::MpiExchange exchange(argc, argv);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (exchange.rank() == 0) {
    // The launcher stops the job with SIGTERM when another process fails or
    // is killed: process 0 says so, and removes what it had begun to write.
    if (exchange.ranks() > 1) {
      vek::InstallTerminationCleanup();
      vek::SetTerminationNote(
          "vek: the job was stopped by the MPI launcher: another of its processes failed or "
          "was killed, or the job was interrupted; no partial output is left\n");
    }
    const int status = vek::cli::RunVek(arguments, std::cout, std::cerr, &exchange);
    vek::SetTerminationNote("");
    std::cout.flush();
    exchange.Finish(status);
    return status;
  }
  // Only vek network shares work; any other subcommand is process 0's alone.
  if (arguments.empty() || arguments.front() != "network") {
    exchange.Finish(0);
    return 0;
  }
  std::ostringstream out;
  std::ostringstream err;
  const int status = vek::cli::RunVek(arguments, out, err, &exchange);
  if (status != 0) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::cerr << "(process " << exchange.rank() << ") " << err.str() << std::flush;
  }
  exchange.Finish(status);
  return status;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#if VEK_HAS_MPI
  if (vek::cluster::LaunchedByMpi()) return RunInJob(argc, argv);
#endif
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return vek::cli::RunVek(arguments, std::cout, std::cerr);
}
