#include "bench/bench_inputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/build_profile.h"
#include "search/tree_search.h"
#include "sequences/reference_rule.h"
#include "tree_drawing/orientation.h"

namespace vek::bench {

std::string PrimatesPath() { return std::string(VEK_SOURCE_DIR) + "/examples/primates12.chr"; }

std::unique_ptr<Sequences> ReadPrimates(int count) {
  std::ifstream file(PrimatesPath(), std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + PrimatesPath());
  auto sequences = std::make_unique<Sequences>();
  std::string line;
  int row = 0;
  int shortest = kMaxLenLimit;
  while (row < count && std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    ++row;
    const int length = std::min(static_cast<int>(line.size()), kMaxLenLimit);
    for (int p = 1; p <= kMaxLenLimit; ++p) sequences->table.At(row, p) = ' ';
    for (int p = 1; p <= length; ++p) {
      sequences->table.At(row, p) = static_cast<unsigned char>(UnderReferenceRule(
          line[static_cast<std::size_t>(p - 1)], static_cast<char>(sequences->table.At(1, p)),
          static_cast<std::size_t>(row - 1)));
    }
    shortest = std::min(shortest, length);
  }
  sequences->figures.seqCount = static_cast<std::int16_t>(row);
  sequences->figures.usedLength = static_cast<std::int16_t>(shortest);
  sequences->figures.longestLength = static_cast<std::int16_t>(shortest);
  return sequences;
}

std::unique_ptr<Sequences> Hypercube(int repeat) {
  auto sequences = std::make_unique<Sequences>();
  for (int row = 1; row <= kMaxSeqLimit; ++row) {
    const int corner = row - 1;
    for (int p = 1; p <= 4 * repeat; ++p) {
      const int coordinate = (p - 1) / repeat;
      sequences->table.At(row, p) = ((corner >> coordinate) & 1) != 0 ? 'C' : 'A';
    }
  }
  sequences->figures.seqCount = kMaxSeqLimit;
  sequences->figures.usedLength = static_cast<std::int16_t>(4 * repeat);
  sequences->figures.longestLength = sequences->figures.usedLength;
  return sequences;
}

void WriteSequenceFile(const Sequences& sequences, const std::string& path) {
  std::string text;
  for (int row = 1; row <= sequences.figures.seqCount; ++row) {
    for (int p = 1; p <= sequences.figures.usedLength; ++p) {
      text += static_cast<char>(sequences.table.At(row, p));
    }
    text += "\r\n";
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

ResultsFile NullResults() {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open /dev/null");
  return ResultsFile::ForDescriptor(fd, "/dev/null");
}

Search Prepare(const Sequences& sequences) {
  Search search;
  const DistanceOutcome outcome =
      ComputeDistances(sequences.table, sequences.figures, search.distances);
  if (outcome.zeroPair) throw std::runtime_error("two sequences without a difference");
  search.bound = outcome.bound;
  search.seqCount = sequences.figures.seqCount;
  return search;
}

void ListOrientedTrees(const Search& search, TreeList& trees) {
  std::int16_t minimalSum = search.bound;
  SearchMinimalTrees(search.distances, search.seqCount, minimalSum, trees);
  VisitedFlags visited;
  EdgeSet orientedEdges;
  std::int64_t treeCount = 0;
  OrientTrees(search.seqCount, trees, visited, orientedEdges, treeCount);
}

}  // namespace vek::bench
