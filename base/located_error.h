#pragma once
// A fault in what the user gave, with where it is: the file, the line and
// the column, and the item it concerns (a sequence's name), each when known;
// and its one written form.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vek {

/// Where a fault is; empty and 0 for the parts that are not known.
struct Location {
  std::string file;
  std::int64_t line = 0;    ///< from 1
  std::int64_t column = 0;  ///< from 1; only with a line
  std::string sequence;     ///< the name of the sequence the fault concerns
};

/// Whose fault it is: the input's (exit 1), the command line's (exit 2), as
/// for a reference name that no sequence has, the memory's (exit 3), as for
/// an input larger than the memory can hold, or none of these (exit 4), as
/// for a library that fails to draw what it was given.
enum class Fault { kInput, kUsage, kMemory, kFailure };

/// Thrown for every fault a run reports; what() is the message alone,
/// Described() gives the whole line.
class LocatedError : public std::runtime_error {
 public:
  /// A fault at a line and column of a text whose file the reader does not
  /// know; the caller names it (InFile).
  explicit LocatedError(const std::string& message, std::int64_t line = 0, std::int64_t column = 0,
                        std::string sequence = "");
  LocatedError(Location where, const std::string& message, Fault fault = Fault::kInput);

  const Location& where() const { return where_; }
  const std::string& file() const { return where_.file; }
  std::int64_t line() const { return where_.line; }
  std::int64_t column() const { return where_.column; }
  const std::string& sequence() const { return where_.sequence; }
  Fault fault() const { return fault_; }

  /// The same fault, placed in `file` when it names no file yet; a
  /// Fault::kFailure stays in none, since no file is at fault.
  LocatedError InFile(const std::string& file) const;

 private:
  Location where_;
  Fault fault_;
};

/// "FILE:LINE:COLUMN: sequence `NAME`: message", with the parts that are
/// known ("line LINE, column COLUMN" when there is no file).
std::string Described(const LocatedError& error);

}  // namespace vek
