#pragma once
// The sequence file reader: fills the SequenceTable and the run figures and
// writes the run-parameters block. The strict rules check every byte; the
// lenient rules take every byte from 33 to 128 and check nothing.

#include <string>

#include "profiles/build_profile.h"
#include "sequences/sequence_table.h"

namespace vek {

class Console;
class ResultsFile;

/// Whether the run goes on after reading.
enum class ReadOutcome {
  kAccepted,  ///< the table and figures are set, the whole block is written
  kStopped,   ///< a message on the console ended the run (exit code 0)
};

/// Sets every cell of the table to a blank.
void ClearSequenceTable(SequenceTable& table);

/// Reads the sequence file `name` (relative to `directoryFd`) by the
/// profile's rules into `table` and `figures`, writes the run-parameters block
/// to `results` and the reader's messages to `console`. Failed file
/// operations throw FatalError.
ReadOutcome ReadSequences(const BuildProfile& profile, int directoryFd, const std::string& name,
                          SequenceTable& table, RunFigures& figures, ResultsFile& results,
                          Console& console);

}  // namespace vek
