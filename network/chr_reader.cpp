#include "network/chr_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "network/input_error.h"

namespace vek::network {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kTab = '\t';

bool IsSequenceCharacter(char upper) { return upper == '-' || (upper >= 'A' && upper <= 'Z'); }

char UpperCase(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

std::string Describe(char byte) {
  return "illegal character `chr(" + std::to_string(static_cast<unsigned char>(byte)) + ")`";
}

}  // namespace

std::vector<std::string> ParseChrRows(std::string_view bytes, const std::string& file) {
  std::vector<std::string> rows;
  std::string row;
  std::int64_t line = 1;
  auto endRow = [&] {
    if (!row.empty()) rows.push_back(std::move(row));
    row.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char character = UpperCase(bytes[i]);
    if (IsSequenceCharacter(character)) {
      if (character == '-' && rows.empty()) {
        throw InputError(file, line, static_cast<std::int64_t>(row.size()) + 1,
                         "illegal character `-` in the reference (write its gaps as `N`)");
      }
      row.push_back(character);
    } else if (character == kCarriageReturn) {
      ++i;  // the line feed of the CR LF pair, or whatever byte stands there
      endRow();
      ++line;
    } else {
      std::string message = Describe(bytes[i]);
      if (character == kLineFeed) message += " (lines must end with CR LF)";
      throw InputError(file, line, static_cast<std::int64_t>(row.size()) + 1, message);
    }
  }
  endRow();
  if (rows.size() < 2) {
    throw InputError(file, 0, 0,
                     rows.empty() ? "no sequence; at least two are needed"
                                  : "only one sequence; at least two are needed");
  }
  return rows;
}

std::vector<std::vector<std::string>> ParseNames(std::string_view bytes, std::size_t sequenceCount,
                                                 const std::string& file) {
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
      if (to > from) members.emplace_back(text.substr(from, to - from));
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
  return names;
}

std::string NamesPathFor(const std::string& chrPath) {
  constexpr std::string_view kSuffix = ".chr";
  if (chrPath.size() > kSuffix.size() &&
      chrPath.compare(chrPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
    return chrPath.substr(0, chrPath.size() - kSuffix.size()) + ".names";
  }
  return chrPath + ".names";
}

std::string ReadWholeFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw InputError(path, 0, 0, std::string("cannot open: ") + std::strerror(errno));
  std::string bytes;
  std::array<char, 1 << 16> block{};
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw InputError(path, 0, 0, std::string("cannot read: ") + std::strerror(error));
    }
    if (n == 0) break;
    bytes.append(block.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

SequenceSet ReadChrFile(const std::string& path) {
  SequenceSet set;
  set.rows = ParseChrRows(ReadWholeFile(path), path);
  const std::string namesPath = NamesPathFor(path);
  if (::access(namesPath.c_str(), F_OK) == 0) {
    set.names = ParseNames(ReadWholeFile(namesPath), set.rows.size(), namesPath);
  } else {
    set.names = NumberedNames(set.rows.size());
  }
  return set;
}

}  // namespace vek::network
