#pragma once
// Distances between the sequences of one run, and the phase that fills and
// writes them.

#include <array>
#include <cstdint>

#include "profiles/build_profile.h"
#include "run/fatal_error.h"

namespace vek {

class ResultsFile;
struct RunTables;

/// kMaxSeqLimit x kMaxSeqLimit distances, one-based; only the
/// seqCount x seqCount corner is used. Symmetric, diagonal 0.
class DistanceMatrix {
 public:
  std::int16_t& At(int a, int b) {
    CheckIndex(a, 1, kMaxSeqLimit, "DistanceMatrix rows");
    CheckIndex(b, 1, kMaxSeqLimit, "DistanceMatrix columns");
    return entries_[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)];
  }
  std::int16_t At(int a, int b) const { return const_cast<DistanceMatrix*>(this)->At(a, b); }

 private:
  std::array<std::array<std::int16_t, kMaxSeqLimit>, kMaxSeqLimit> entries_{};
};

/// The first pair (a > b) found without any difference.
struct ZeroDistancePair {
  int a = 0;
  int b = 0;
};

}  // namespace vek

namespace vek {

struct RunFigures;
class SequenceTable;

/// Fills the seqCount x seqCount corner and sets `minimalSum` to
/// (seqCount - 1) x the largest distance. At the first pair without a
/// difference (in the order (2,1), (3,1), (3,2), (4,1) ...) it writes the
/// "Distance [a,b] = 0. Program halted." line to `results` and returns false:
/// the run stops there.
bool ComputeDistances(const SequenceTable& table, const RunFigures& figures,
                      DistanceMatrix& distances, std::int16_t& minimalSum, ResultsFile& results);

/// Writes the distance array block.
void WriteDistanceArray(const DistanceMatrix& distances, const RunFigures& figures,
                        ResultsFile& results);

}  // namespace vek
