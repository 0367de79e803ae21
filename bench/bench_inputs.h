#pragma once
// The inputs the benchmarks share: the real primates and the tie-heavy
// twelve hypercube corners, as sequence tables and as sequence files.

#include <cstdint>
#include <memory>
#include <string>

#include "base/results_file.h"
#include "search/distance_matrix.h"
#include "search/tree_list.h"
#include "sequences/sequence_table.h"
#include "tests/support/scratch_dir.h"

namespace vek::bench {

/// A directory of the benchmark's own, removed with everything in it.
using ScratchDirectory = test::ScratchDir;

/// `examples/primates12.chr` in the source tree.
std::string PrimatesPath();

/// A sequence table and its figures, as the strict reader leaves them.
struct Sequences {
  SequenceTable table;
  RunFigures figures;
};

/// The first `count` lines of the primates file, stored as the strict reader
/// stores them: upper case, and in rows 2 and up a '-' or an 'N' as the
/// reference's character.
std::unique_ptr<Sequences> ReadPrimates(int count);

/// Twelve corners of the four-dimensional unit cube, 0000 to 1011, each
/// coordinate repeated `repeat` times along the sequence ('A' for 0, 'C' for
/// 1): the distances are the Hamming distances times `repeat`, and the ties
/// make about 31500 minimal trees.
std::unique_ptr<Sequences> Hypercube(int repeat);

/// Writes `sequences` as a sequence file at `path`: rows 1 .. seqCount, one
/// line each of positions 1 .. usedLength, every line ended by CR LF.
/// Throws std::runtime_error.
void WriteSequenceFile(const Sequences& sequences, const std::string& path);

/// A results file that writes to /dev/null. Throws std::runtime_error.
ResultsFile NullResults();

/// What the search needs: the distances, their bound and the sequence count.
struct Search {
  DistanceMatrix distances;
  std::int16_t bound = 0;
  int seqCount = 0;
};

/// Lists in `trees` every minimal tree of `search`, oriented as a run draws
/// them.
void ListOrientedTrees(const Search& search, TreeList& trees);

/// The distances of `sequences`, computed by the real code. Throws
/// std::runtime_error if two sequences do not differ.
Search Prepare(const Sequences& sequences);

}  // namespace vek::bench
