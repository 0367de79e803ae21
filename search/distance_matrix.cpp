#include "search/distance_matrix.h"

#include <string>

#include "base/results_file.h"
#include "sequences/sequence_table.h"

namespace vek {

DistanceOutcome ComputeDistances(const SequenceTable& table, const RunFigures& figures,
                                 DistanceMatrix& distances) {
  const int seqCount = figures.seqCount;
  const int usedLength = figures.usedLength;
  CheckIndex(seqCount, 0, kMaxSeqLimit, "sequence count");
  CheckIndex(usedLength, 0, kMaxLenLimit, "used length");

  for (int a = 1; a <= seqCount; ++a) {
    for (int b = 1; b <= seqCount; ++b) distances.At(a, b) = 0;
  }

  // The largest distance met so far; multiplied into the bound at the end.
  int largest = 0;
  for (int a = 2; a <= seqCount; ++a) {
    const unsigned char* rowA = table.Row(a);
    for (int b = 1; b < a; ++b) {
      const unsigned char* rowB = table.Row(b);
      int differences = 0;
      for (int p = 0; p < usedLength; ++p) differences += rowA[p] != rowB[p] ? 1 : 0;
      if (differences == 0) return DistanceOutcome{.bound = 0, .zeroPair = ZeroDistancePair{a, b}};
      distances.At(a, b) = static_cast<std::int16_t>(differences);
      distances.At(b, a) = static_cast<std::int16_t>(differences);
      if (differences > largest) largest = differences;
    }
  }
  // At most (kMaxSeqLimit - 1) x kMaxLenLimit = 16500: fits the 16 bits.
  return DistanceOutcome{
      .bound = static_cast<std::int16_t>(largest * (seqCount > 0 ? seqCount - 1 : 0)),
      .zeroPair = std::nullopt};
}

void WriteZeroDistance(const ZeroDistancePair& pair, ResultsFile& results) {
  results.WriteLine("Distance [" + std::to_string(pair.a) + "," + std::to_string(pair.b) +
                    "] = 0. Program halted.");
}

void WriteDistanceArray(const DistanceMatrix& distances, const RunFigures& figures,
                        ResultsFile& results) {
  const int seqCount = figures.seqCount;
  results.WriteLine("Results based on the tree structures:");
  results.WriteLine();
  results.WriteLine("    Sequence distance array:");
  results.WriteLine();
  std::string line;
  for (int a = 1; a <= seqCount; ++a) {
    line.clear();
    for (int b = 1; b <= seqCount; ++b) {
      if (b > 1) line += '\t';
      line += std::to_string(distances.At(a, b));
    }
    results.WriteLine(line);
  }
  results.WriteLine();
}

}  // namespace vek
