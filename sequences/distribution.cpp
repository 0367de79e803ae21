#include "sequences/distribution.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "base/fatal_error.h"
#include "base/results_file.h"

namespace vek {

void ResetCounts(MutationCounts& counts) { std::fill_n(counts.Data(), kMaxLenLimit, 0); }

void CountSimpleSum(const SequenceTable& table, const RunFigures& figures, MutationCounts& counts) {
  // The reader bounds both figures; the loops below rely on them to stay
  // inside the fixed tables.
  CheckIndex(figures.seqCount, 0, kMaxSeqLimit, "seqCount");
  CheckIndex(figures.usedLength, 0, kMaxLenLimit, "usedLength");
  const int usedLength = figures.usedLength;
  const unsigned char* reference = table.Row(1);
  std::int16_t* count = counts.Data();
  // One pass over each later row: the reader has already stored gaps and
  // undetermined bases as the reference's character, so a plain byte
  // comparison counts real differences only.
  for (int s = 2; s <= figures.seqCount; ++s) {
    const unsigned char* row = table.Row(s);
    for (int p = 0; p < usedLength; ++p) {
      count[p] = static_cast<std::int16_t>(count[p] + (row[p] != reference[p] ? 1 : 0));
    }
  }
}

void WriteDistribution(const MutationCounts& counts, const RunFigures& figures,
                       ResultsFile& results) {
  CheckIndex(figures.usedLength, 0, kMaxLenLimit, "usedLength");
  const int usedLength = figures.usedLength;
  const std::int16_t* count = counts.Data();

  // The whole counts line is built first and handed over in one piece: a
  // count takes at most six characters ("-32768"), a tab one more.
  std::string line;
  line.resize(static_cast<std::size_t>(usedLength) * 7);
  char* out = line.data();
  char* const end = line.data() + line.size();
  for (int p = 0; p < usedLength; ++p) {
    if (p > 0) *out++ = '\t';
    out = std::to_chars(out, end, count[p]).ptr;
  }
  line.resize(static_cast<std::size_t>(out - line.data()));

  results.WriteLine("    Distribution of mutations:");
  results.WriteLine();
  results.Write(line);
  results.EndLine();
  results.WriteLine();
}

}  // namespace vek
