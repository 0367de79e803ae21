#include "sequences/reader.h"

namespace vek {

void ClearSequenceTable(SequenceTable&) {}

ReadOutcome ReadSequences(const BuildProfile&, int, const std::string&, SequenceTable&,
                          RunFigures&, ResultsFile&, Console&) {
  return ReadOutcome::kStopped;
}

}  // namespace vek
