// The programs' reading of a sequence file (the strict rules at VEK6WIN's
// limits) and vek network's (network::ParseChrRows: the same rules without
// limits) on the same bytes: they must refuse the same files, at the same
// line and column, and accept the same ones; where both accept, every row the
// programs keep is the start of vek network's row, and all of it when the
// file holds at most the programs' sequences and positions.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/build_profile.h"
#include "network/input/chr_reader.h"
#include "network/input/input_error.h"
#include "sequences/sequence_reading.h"

namespace {

struct Network {
  bool accepted = false;
  std::vector<std::string> rows;
  std::int64_t line = 0;
  std::int64_t column = 0;
};

Network ReadAsNetwork(std::string_view bytes, std::size_t blockSize) {
  Network result;
  try {
    result.rows = vek::network::ParseChrRows(bytes, "in.chr", blockSize);
    result.accepted = true;
  } catch (const vek::network::InputError& error) {
    result.line = error.line();
    result.column = error.column();
  }
  return result;
}

bool Agree(const vek::SequenceRead& programs, const Network& network) {
  const auto maxSequences = static_cast<std::size_t>(vek::kVek6Win.maxSeq);
  const auto maxStored = static_cast<std::size_t>(vek::kVek6Win.maxLen);
  switch (programs.end) {
    case vek::ReadEnd::kReferenceGap:
    case vek::ReadEnd::kIllegalByte:
      // The same fault, found at the same place.
      return !network.accepted && network.line == programs.fault.fileLine &&
             network.column == programs.fault.column;
    case vek::ReadEnd::kSequenceLimit:
      // More sequences than the programs keep: vek network reads on and may
      // meet a fault later; when it accepts, the programs' rows begin its.
      if (!network.accepted) return true;
      if (network.rows.size() <= maxSequences) return false;
      break;
    case vek::ReadEnd::kAllRead:
      // Both need two sequences.
      if (network.accepted != (programs.rows.size() >= 2)) return false;
      if (!network.accepted) return true;
      if (network.rows.size() != programs.rows.size()) return false;
      break;
  }
  for (std::size_t r = 0; r < programs.rows.size(); ++r) {
    const std::string& kept = programs.rows[r];
    const std::string& full = network.rows[r];
    if (full.compare(0, kept.size(), kept) != 0) return false;
    if (full.size() <= maxStored && kept.size() != full.size()) return false;
    if (full.size() > maxStored && kept.size() != maxStored) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vek::ReadLimits limits{.maxSequences = vek::kVek6Win.maxSeq,
                               .maxStored = vek::kVek6Win.maxLen};
  vek::MemoryByteSource source(bytes);
  const vek::SequenceRead programs =
      vek::ReadSequenceBytes(vek::ReaderRules::kStrict, limits, source, vek::kSequenceBlockSize);
  const Network whole = ReadAsNetwork(bytes, vek::kSequenceBlockSize);
  if (!Agree(programs, whole)) std::abort();
  // vek network's reading does not depend on how the bytes are handed over.
  const Network pieces = ReadAsNetwork(bytes, 1 + size % 5);
  if (pieces.accepted != whole.accepted || pieces.rows != whole.rows || pieces.line != whole.line ||
      pieces.column != whole.column) {
    std::abort();
  }
  return 0;
}
