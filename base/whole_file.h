#pragma once
// A file read whole into memory, for the inputs that are taken in at once
// (alignments, sequence files of vek network, names files, test fixtures).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/located_error.h"
#include "base/temporary_files.h"

namespace vek {

/// A file that could not be read whole: vek's located error, placed in the
/// file, with what failed and why as its message, and the system's error
/// number (EFBIG for a file over a fixed size limit, ENOMEM when its bytes do
/// not fit in memory or pass the memory's bound; the memory's fault then).
/// what() reads "PROBLEM", Described() "NAME: PROBLEM".
class FileReadError : public LocatedError {
 public:
  /// `operation` is "cannot open" or "cannot read".
  FileReadError(std::string path, const std::string& operation, std::string reason, int number);

  const std::string& path() const { return file(); }
  /// Why, alone: "No such file or directory".
  const std::string& reason() const { return reason_; }
  /// What failed and why, without the name: "cannot open: No such file or directory".
  std::string problem() const { return what(); }
  int number() const { return number_; }

 private:
  std::string reason_;
  int number_;
};

/// No limit but memory.
inline constexpr std::size_t kAnyFileSize = std::numeric_limits<std::size_t>::max();

/// The bytes of the file at `path`, at most `maxBytes` of them: a longer
/// file (a regular one by its size before any byte is read, a pipe or a
/// device as it is read) is refused, as is one whose bytes do not fit in
/// memory. Throws FileReadError.
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes = kAnyFileSize);

/// The bound of the small files that are read whole: colours, traits
/// tables, names files.
inline constexpr std::size_t kSmallFileBytes = std::size_t{16} << 20;

/// A small file's bytes: one longer than kSmallFileBytes is refused (EFBIG).
std::string ReadSmallFile(const std::string& path);

/// How much of an input (an alignment, a sequence file) is read: a quarter
/// of ProcessMemoryLimit(), since the readers hold copies of it; no bound
/// when nothing is known.
std::size_t InputReadBound();

/// An input's bytes: one longer than InputReadBound() (a device or a pipe
/// without end as well) is refused as the memory's fault (ENOMEM).
std::string ReadInputFile(const std::string& path);

/// An input's bytes for the passes of its reader, bounded and refused as
/// ReadInputFile bounds and refuses them: a regular file mapped read-only,
/// anything else (a pipe, standard input from a pipe, a device, an empty
/// file, a file that cannot be mapped) read whole. The pages of a mapping
/// that a pass has gone by can be let go (Release, TextPass): they leave
/// the process's memory and are read again from the file when touched
/// again, so that the process holds the window a reader reads, not the
/// whole file. A mapped file must keep its size while it is read: one cut
/// short under the mapping ends the process as the input's fault, with a
/// message naming it and exit status 1 (GuardedMapping).
class InputText {
 public:
  explicit InputText(const std::string& path);
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;
  ~InputText();

  std::string_view text() const { return text_; }
  bool mapped() const { return mapping_ != nullptr; }
  /// The whole pages of text() before offset `end` leave the process's
  /// memory, when mapped; bytes read whole stay.
  void Release(std::size_t end) const;

 private:
  void* mapping_ = nullptr;
  std::size_t mappedBytes_ = 0;
  std::optional<GuardedMapping> guard_;  ///< while mapped
  std::string bytes_;                    ///< read whole when not mapped
  std::string_view text_;
};

/// The bytes a pass lets go of at a time.
inline constexpr std::size_t kTextPassStep = std::size_t{8} << 20;

/// How far one pass over an InputText's bytes has got: each time it has
/// gone `step` bytes further, the pages behind it are let go. Reached is
/// cheap enough for every line. A TextPass made without an input lets go
/// of nothing (a text held in memory).
class TextPass {
 public:
  TextPass() = default;
  explicit TextPass(const InputText& input, std::size_t step = kTextPassStep);

  /// The pass has read every byte before `at`, a place in the input's text
  /// (or in a part of it).
  void Reached(const char* at) {
    if (reinterpret_cast<std::uintptr_t>(at) >= next_) LetGo(at);
  }

 private:
  void LetGo(const char* at);

  const InputText* input_ = nullptr;
  std::size_t step_ = kTextPassStep;
  std::uintptr_t next_ = std::numeric_limits<std::uintptr_t>::max();
};

}  // namespace vek
