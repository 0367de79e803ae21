#include "cli/network_run.h"

#include "base/temporary_files.h"
#include "cli/output_files.h"
#include "network/spanning/link_tiles.h"

namespace vek::cli {

bool HelpsProcessZero(const Streams& streams) {
  return streams.exchange != nullptr && streams.exchange->rank() != 0;
}

void WriteNetworkOutput(const NetworkRun& run, const std::function<void(std::ostream&)>& render,
                        const std::function<std::string()>& wrote) {
  const OutputChoices& output = run.choices.output;
  // A picture's time goes into the layout; the others' into the writing.
  const std::string_view stepName = run.choices.format->graphviz ? "drawing" : "writing";
  if (output.ToStandardOutput()) {
    InstallTerminationCleanup();  // a file-size limit is a failed write, not a signal
    {
      const network::ProgressStep step(run.progress, stepName, 0);
      render(run.streams.out);
      run.streams.out.flush();
    }
    FlushStandardOutput(run.streams.out);
    return;
  }
  OutputSet set({output.output}, run.input.files, output.force);
  {
    const network::ProgressStep step(run.progress, stepName, 0);
    render(set.Stream(0));
    set.Commit();
  }
  if (!output.quiet) {
    run.streams.err << kNetworkPrefix << "wrote " << output.output << " (" << wrote() << ")\n";
  }
}

}  // namespace vek::cli
