#include "network/input/chr_reader.h"

#include <unistd.h>

#include <algorithm>

#include "alignment/alignment.h"
#include "alignment/guard.h"
#include "base/beside_path.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "network/input/input_error.h"

namespace vek::network {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kTab = '\t';

/// The bytes of the sequence file at `path` (input), or of its names file
/// (a small file).
std::string ReadInput(const std::string& path, bool small) {
  try {
    return small ? ReadSmallFile(path) : ReadInputFile(path);
  } catch (const FileReadError& error) {
    throw InputError(path, 0, 0, error.problem(), error.fault());
  }
}

/// Bytes in memory, handed over a block at a time as MemoryByteSource hands
/// them over, with `pass` told of each block.
class PassedByteSource final : public ByteSource {
 public:
  PassedByteSource(std::string_view bytes, const TextPass& pass)
      : source_(bytes), at_(bytes.data()), pass_(pass) {}
  std::size_t Read(unsigned char* buffer, std::size_t capacity) override {
    pass_.Reached(at_);
    const std::size_t size = source_.Read(buffer, capacity);
    at_ += size;
    return size;
  }

 private:
  MemoryByteSource source_;
  const char* at_;
  TextPass pass_;
};

}  // namespace

std::vector<std::string> ParseChrRows(std::string_view bytes, const std::string& file,
                                      std::size_t blockSize, TextPass pass) {
  PassedByteSource source(bytes, pass);
  SequenceRead read = ReadSequenceBytes(ReaderRules::kStrict, ReadLimits{}, source, blockSize);
  const ReadFault& fault = read.fault;
  switch (read.end) {
    case ReadEnd::kReferenceGap:
      throw InputError(file, fault.fileLine, fault.column,
                       "illegal character `-` in the reference, sequence 1 (write its gaps as "
                       "`N`)");
    case ReadEnd::kIllegalByte: {
      std::string message = "illegal character `chr(" + std::to_string(fault.byte) +
                            ")` in sequence " + std::to_string(fault.sequence);
      if (fault.byte == kLineFeed) message += " (lines must end with CR LF or CR)";
      throw InputError(file, fault.fileLine, fault.column, message);
    }
    case ReadEnd::kSequenceLimit:  // there is no limit
    case ReadEnd::kAllRead:
      break;
  }
  if (read.rows.size() < 2) {
    throw InputError(file, 0, 0,
                     read.rows.empty() ? "no sequence; at least two are needed"
                                       : "only one sequence; at least two are needed");
  }
  return std::move(read.rows);
}

std::string UnequalLengthsNote(const std::vector<std::string>& rows) {
  if (rows.empty()) return "";
  const auto [shortest, longest] = std::minmax_element(
      rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  if (shortest->size() == longest->size()) return "";
  return "the sequences are " + std::to_string(shortest->size()) + " to " +
         std::to_string(longest->size()) + " positions long; the first " +
         std::to_string(shortest->size()) + " are compared, as the programs compare them";
}

std::vector<std::vector<std::string>> ParseNames(std::string_view bytes, std::size_t sequenceCount,
                                                 const std::string& file) {
  try {
    // No control bytes but tab, CR and LF, as in an alignment.
    alignment::CheckBytes(bytes, alignment::FormatKind::kAuto);
  } catch (const LocatedError& error) {
    throw InputError(error, file);
  }
  std::vector<std::vector<std::string>> names;
  std::size_t begin = 0;
  std::int64_t line = 0;
  while (begin < bytes.size()) {
    std::size_t end = bytes.find(kLineFeed, begin);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(begin, end - begin);
    if (!text.empty() && text.back() == kCarriageReturn) text.remove_suffix(1);
    ++line;
    begin = end + 1;
    std::vector<std::string> members;
    std::size_t from = 0;
    while (from <= text.size()) {
      std::size_t to = text.find(kTab, from);
      if (to == std::string_view::npos) to = text.size();
      if (to > from) {
        std::string name = UnescapedName(text.substr(from, to - from));
        // An escape stands for what an alignment's name may hold: a tab or
        // a line end, a backslash, never another control byte.
        for (const char c : name) {
          if (IsForbiddenControl(static_cast<unsigned char>(c))) {
            throw InputError(file, line, static_cast<std::int64_t>(from) + 1,
                             "the escape of the control byte " +
                                 HexByte(static_cast<unsigned char>(c)) +
                                 ", which no name of an alignment holds");
          }
        }
        members.push_back(std::move(name));
      }
      from = to + 1;
    }
    if (members.empty()) throw InputError(file, line, 0, "no name on this line");
    names.push_back(std::move(members));
  }
  if (names.size() != sequenceCount) {
    throw InputError(file, 0, 0,
                     std::to_string(names.size()) + " lines of names for " +
                         std::to_string(sequenceCount) + " sequences");
  }
  // The alignment's rule for names: UTF-8, none two alike.
  alignment::Alignment named;
  for (std::size_t k = 0; k < names.size(); ++k) {
    for (const std::string& name : names[k]) {
      named.sequences.push_back({name, "", static_cast<long>(k) + 1});
    }
  }
  try {
    alignment::CheckNames(named);
  } catch (const LocatedError& error) {
    throw InputError(error, file);
  }
  return names;
}

std::string NamesPathFor(const std::string& chrPath) { return BesidePath(chrPath, ".names"); }

SequenceSet ChrSequences(std::string_view bytes, const std::string& path, const TextPass& pass) {
  SequenceSet set;
  set.rows = ParseChrRows(bytes, path, kSequenceBlockSize, pass);
  const std::string namesPath = NamesPathFor(path);
  if (::access(namesPath.c_str(), F_OK) == 0) {
    set.names = ParseNames(ReadInput(namesPath, true), set.rows.size(), namesPath);
  } else {
    set.names = NumberedNames(set.rows.size());
  }
  return set;
}

SequenceSet ReadChrFile(const std::string& path) {
  return ChrSequences(ReadInput(path, false), path);
}

}  // namespace vek::network
